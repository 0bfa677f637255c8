/*
 * Builds, writes and removes the desktop entry that starts the client at login. The text is made
 * first, and nothing touches the disk when it or the folder is empty. Folder and file name are
 * joined as they stand, so a folder must end in "/".
 */
#include "app/StartupShortcut.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/AtomicFile.h"

namespace orv {
namespace {

// An Exec argument in double quotes: '"', '`', '$' and '\' get a backslash,
// '%' is doubled (it starts field codes), and then every backslash is
// doubled once more, because Exec is a string value with escapes of its own.
bool QuoteExecArgument(const std::string& text, std::string& quoted) {
  // A dollar sign becomes \$ in the first pass and \\$ in the second; a single backslash ends as
  // four.
  std::string inner;
  for (const char c : text) {
    // A line break would end the Exec line early. The cast keeps UTF-8 bytes from 0x80 up, which
    // are negative where char is signed, from being refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (c == '"' || c == '`' || c == '$' || c == '\\') inner += '\\';
    if (c == '%') inner += '%';
    inner += c;
  }
  quoted = "\"";
  for (const char c : inner) {
    if (c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return true;
}

}  // namespace

std::string AutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative path is passed over and HOME is tried instead.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/autostart/";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/autostart/";
  return "";
}

std::string StartupShortcutText(const std::string& programDirectory, const std::string& program,
                                const std::string& argument) {
  std::string exec;
  if (!QuoteExecArgument(programDirectory + program, exec)) return "";
  if (!argument.empty()) {
    std::string quoted;
    if (!QuoteExecArgument(argument, quoted)) return "";
    exec += " " + quoted;
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=墨隼\n"
         "Comment=Orvantide push-mail client\n"
         "Exec=" +
         exec +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool CreateStartupShortcut(const std::string& folder, const std::string& programDirectory,
                           const std::string& program, const std::string& argument) {
  const std::string text = StartupShortcutText(programDirectory, program, argument);
  if (text.empty() || folder.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // The error code is tested, not the return value, which is false also when the folder already
  // exists.
  if (error) return false;
  return ReplaceFileAtomically(folder + kStartupShortcutName, text);
}

bool DeleteStartupShortcut(const std::string& folder) {
  if (folder.empty()) return false;
  const std::string path = folder + kStartupShortcutName;
  // errno is read only after unlink has failed.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace orv
