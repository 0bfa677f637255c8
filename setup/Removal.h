// What the setup library deletes at removal: what the client made outside
// the installer's own list of files.
#pragma once

#include <string>
#include <vector>

namespace quenlow {

// The names the client uses: its start-up entry and its backup folder.
inline constexpr char kStartupEntry[] = "Orvantide.desktop";
inline constexpr char kBackupFolder[] = "PIMBackup";

// The start-up folders, in the order they are tried: the XDG autostart
// folder of $XDG_CONFIG_HOME, then ~/.config/autostart.
std::vector<std::string> StartupFolders();

// The start-up entry in the first start-up folder that exists (none: no
// entry is deleted), every file of `folder`/PIMBackup and that folder, and
// every file directly in `folder` (sub-folders such as mail/ stay). A
// deletion that fails or finds nothing is skipped.
void RemoveClientFiles(const std::string& folder);

}  // namespace quenlow
