// The four entry points of the setup library, as the installer finds them
// with dlsym, and the codes they return.
#pragma once

extern "C" {

// Shows the agreement: 0 continues the installation, 1 cancels it.
int Install_Init(void);
// After the installer copied the files: returns 0.
int Install_Exit(void);
// Before the installer removes its files from `folder`: deletes what the
// client made outside the installer's list; returns 0.
int Uninstall_Init(const char* folder);
// After the installer removed its files: returns 0.
int Uninstall_Exit(void);

}  // extern "C"

namespace quenlow {

constexpr int kInstallContinue = 0;
constexpr int kInstallCancel = 1;
constexpr int kDone = 0;

// The names the installer looks up.
inline constexpr char kInstallInit[] = "Install_Init";
inline constexpr char kInstallExit[] = "Install_Exit";
inline constexpr char kUninstallInit[] = "Uninstall_Init";
inline constexpr char kUninstallExit[] = "Uninstall_Exit";

}  // namespace quenlow
