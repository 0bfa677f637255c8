#include "setup/Removal.h"

#include <cstdlib>
#include <filesystem>

namespace quenlow {

namespace fs = std::filesystem;

namespace {

// Deletes the regular files and links directly in `folder`.
void RemoveFilesIn(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code kind;
    if (it->is_directory(kind) && !it->is_symlink(kind)) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

}  // namespace

std::vector<std::string> StartupFolders() {
  std::vector<std::string> folders;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') folders.push_back(std::string(config) + "/autostart");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/')
    folders.push_back(std::string(home) + "/.config/autostart");
  return folders;
}

void RemoveClientFiles(const std::string& folder) {
  for (const std::string& candidate : StartupFolders()) {
    std::error_code error;
    if (!fs::is_directory(candidate, error)) continue;
    fs::remove(fs::path(candidate) / kStartupEntry, error);
    break;
  }
  const fs::path installed(folder);
  const fs::path backup = installed / kBackupFolder;
  RemoveFilesIn(backup);
  std::error_code ignored;
  fs::remove(backup, ignored);  // only when empty: a sub-folder of its own stays
  RemoveFilesIn(installed);
}

}  // namespace quenlow
