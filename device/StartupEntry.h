// Starting the client with the desktop session: an XDG autostart entry
// "Orvantide.desktop" that starts the program from the program directory
// with the argument "abc", so the main window starts hidden.
#pragma once

#include <string>
#include <vector>

namespace orv {

inline constexpr char kStartupEntryName[] = "Orvantide.desktop";
// The program the entry starts, in the program directory.
inline constexpr char kProgramName[] = "Orvantide";

// The autostart folders in the order they are tried, each ending in "/":
// $XDG_CONFIG_HOME/autostart/ (when XDG_CONFIG_HOME is an absolute path),
// then $HOME/.config/autostart/.
std::vector<std::string> StartupFolderCandidates();
// The first candidate that exists; "" when none does.
std::string FindStartupFolder();

// The entry's text for a program in `programDirectory` (ending in "/").
// False when the directory holds a character that no entry can carry (a
// control character: a line break would add keys to the entry).
bool StartupEntryText(const std::string& programDirectory, std::string& text);

// Writes the entry into the startup folder, replacing an existing one; when
// no candidate exists the first one is created. False when it could not be
// written.
bool CreateStartupShortcut(const std::string& programDirectory);
// Deletes the entry; true when it is gone (or was never there).
bool DeleteStartupShortcut();

}  // namespace orv
