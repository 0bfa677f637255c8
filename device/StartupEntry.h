// Starting the client with the desktop session: an XDG autostart entry
// "Orvantide.desktop" that starts the program from the program directory
// with the argument "abc", so the main window starts hidden. The client
// without a window (orvantided) writes the same entry for itself, without
// an argument.
#pragma once

#include <string>
#include <vector>

namespace orv {

inline constexpr char kStartupEntryName[] = "Orvantide.desktop";
// The program the entry starts, in the program directory.
inline constexpr char kProgramName[] = "Orvantide";

// What the entry starts: a program of the program directory and its one
// argument ("" for none).
struct StartupProgram {
  std::string name = kProgramName;
  std::string argument = "abc";
};

// The autostart folders in the order they are tried, each ending in "/":
// $XDG_CONFIG_HOME/autostart/ (when XDG_CONFIG_HOME is an absolute path),
// then $HOME/.config/autostart/.
std::vector<std::string> StartupFolderCandidates();
// The first candidate that exists; "" when none does.
std::string FindStartupFolder();
// Where CreateStartupShortcut writes: the first candidate that exists, else
// the first candidate; "" when no candidate is known.
std::string StartupShortcutFolder();

// The entry's text for `program` in `programDirectory` (ending in "/").
// False when the path or the argument holds a character that no entry can
// carry (a control character: a line break would add keys to the entry).
[[nodiscard]] bool StartupEntryText(const std::string& programDirectory, std::string& text,
                                    const StartupProgram& program = {});

// Writes the entry into the startup folder, replacing an existing one; when
// no candidate exists the first one is created. False when it could not be
// written.
[[nodiscard]] bool CreateStartupShortcut(const std::string& programDirectory,
                                         const StartupProgram& program = {});
// Deletes the entry; true when it is gone (or was never there).
[[nodiscard]] bool DeleteStartupShortcut();

}  // namespace orv
