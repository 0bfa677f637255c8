// The setup library's entry points (libQuenlow.so).
#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "setup/Agreement.h"
#include "setup/AgreementWindow.h"
#include "setup/QuenlowEntry.h"
#include "setup/Removal.h"

namespace {

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// The agreement in its window; a window that cannot be shown lets the
// installation continue.
bool AgreeInWindow() {
  std::unique_ptr<QApplication> own;
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "orvantide-setup";
    static char* argv[] = {name, nullptr};
    own = std::make_unique<QApplication>(argc, argv);
  }
  if (qobject_cast<QApplication*>(QApplication::instance()) == nullptr) return true;
  quenlow::AgreementWindow window;
  return window.Run();
}

int Done() { return quenlow::kDone; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int Install_Init(void) {
  const bool agreed = HasDisplay() ? AgreeInWindow() : quenlow::AskOnTerminal(std::cin, std::cout);
  return agreed ? quenlow::kInstallContinue : quenlow::kInstallCancel;
}

__attribute__((visibility("default"))) int Install_Exit(void) { return Done(); }

__attribute__((visibility("default"))) int Uninstall_Init(const char* folder) {
  if (folder != nullptr && folder[0] != '\0') quenlow::RemoveClientFiles(folder);
  return quenlow::kDone;
}

__attribute__((visibility("default"))) int Uninstall_Exit(void) { return Done(); }

}  // extern "C"
