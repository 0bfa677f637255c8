/*
 * Writes and removes a desktop entry in the user's autostart folder. Creation builds the whole
 * text first, so unusable input fails before any directory is made, then picks the folder, creates
 * it if needed and replaces the file atomically. The folders are worked out from the environment
 * on each call, so no state is kept between calls.
 */
#include "device/StartupEntry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/AtomicFile.h"

namespace orv {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates every missing directory of `path` (ending in "/") privately, as
// the user's configuration directories are.
bool MakeDirectories(const std::string& path) {
  // The search starts at 1 to skip the root slash: "/home/u/.config/" tries "/home", "/home/u" and
  // "/home/u/.config" in turn.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir also reports EEXIST when a plain file has that name, so the result is checked here; an
  // empty path fails here too.
  return IsDirectory(path);
}

bool HasControlCharacter(const std::string& text) {
  for (const char c : text) {
    // Without the cast, the bytes of non-ASCII UTF-8 text would be negative where char is signed
    // and count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// One argument of an Exec line: quoted, with the characters that are
// special inside quotes escaped, then escaped again as a string value of
// the entry file; "%" introduces field codes and is doubled.
std::string ExecArgument(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  // This pass works on the quoted text, so the backslashes added above are doubled too: a$b
  // becomes "a\$b" and then "a\\$b", and a single backslash ends up as four.
  std::string value;
  for (const char c : quoted) {
    if (c == '\\') value += '\\';
    if (c == '%') value += '%';
    value += c;
  }
  return value;
}

}  // namespace

std::vector<std::string> StartupFolderCandidates() {
  std::vector<std::string> candidates;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    candidates.push_back(std::string(config) + "/autostart/");
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    candidates.push_back(std::string(home) + "/.config/autostart/");
  }
  return candidates;
}

std::string FindStartupFolder() {
  for (const std::string& candidate : StartupFolderCandidates()) {
    if (IsDirectory(candidate)) return candidate;
  }
  return {};
}

std::string StartupShortcutFolder() {
  const std::string found = FindStartupFolder();
  if (!found.empty()) return found;
  const std::vector<std::string> candidates = StartupFolderCandidates();
  return candidates.empty() ? std::string() : candidates.front();
}

bool StartupEntryText(const std::string& programDirectory, std::string& text,
                      const StartupProgram& program) {
  if (HasControlCharacter(programDirectory + program.name + program.argument)) return false;
  std::string exec = ExecArgument(programDirectory + program.name);
  // An empty argument is left out, because quoting it would still hand the program one empty
  // argument.
  if (!program.argument.empty()) exec += " " + ExecArgument(program.argument);
  text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=墨隼\n"
      "Exec=" +
      exec +
      "\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  return true;
}

bool CreateStartupShortcut(const std::string& programDirectory, const StartupProgram& program) {
  std::string text;
  if (!StartupEntryText(programDirectory, text, program)) return false;
  const std::string folder = StartupShortcutFolder();
  if (folder.empty() || !MakeDirectories(folder)) return false;
  return ReplaceFileAtomically(folder + kStartupEntryName, text);
}

bool DeleteStartupShortcut() {
  const std::string folder = FindStartupFolder();
  if (folder.empty()) return true;
  return ::unlink((folder + kStartupEntryName).c_str()) == 0 || errno == ENOENT;
}

}  // namespace orv
