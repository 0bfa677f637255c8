// The entry that starts the client with the user's session: "Orvantide.desktop"
// in the XDG autostart folder, whose Exec line starts a program of the
// program directory. The system settings' "start with the device" keeps it
// in step; the Qt program's entry passes "abc" so that its window starts
// hidden, the headless client's entry passes nothing.
#pragma once

#include <string>

namespace orv {

inline constexpr char kStartupShortcutName[] = "Orvantide.desktop";

// $XDG_CONFIG_HOME/autostart/ when $XDG_CONFIG_HOME is an absolute path,
// else $HOME/.config/autostart/; empty when neither is known.
std::string AutostartFolder();

// The entry's text: Exec starts `programDirectory` + `program` (quoted as
// desktop entries quote) with `argument` when it is not empty. Empty when
// the path holds a control character, which no Exec line can carry.
std::string StartupShortcutText(const std::string& programDirectory, const std::string& program,
                                const std::string& argument);

// Writes the entry into `folder` (made when missing), replacing an older
// one. False when the text cannot be made or the file cannot be written.
bool CreateStartupShortcut(const std::string& folder, const std::string& programDirectory,
                           const std::string& program, const std::string& argument);
// Removes the entry; true also when there was none.
bool DeleteStartupShortcut(const std::string& folder);

}  // namespace orv
