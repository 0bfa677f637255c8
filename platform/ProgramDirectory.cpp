#include "platform/ProgramDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace orv {
namespace {

std::string WithSlash(std::string directory) {
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

// The user's data folder: $XDG_DATA_HOME when it is absolute (the base
// directory rules ignore a relative one), else ~/.local/share.
std::string DataHome(const char* dataHome, const char* home) {
  if (dataHome != nullptr && dataHome[0] == '/') return WithSlash(dataHome);
  if (home != nullptr && home[0] == '/') return WithSlash(home) + ".local/share/";
  return {};
}

bool MakePrivateFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path().parent_path(),
                                      error);
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

std::string ExecutableDirectory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return {};
  std::string directory(path, static_cast<std::size_t>(length));
  const auto slash = directory.rfind('/');
  if (slash == std::string::npos) return {};
  directory.resize(slash + 1);
  return directory;
}

std::string ChooseProgramDirectory(const std::string& executableDirectory,
                                   const std::string& installedDirectory, const char* dataHome,
                                   const char* home) {
  if (!executableDirectory.empty() && executableDirectory != installedDirectory &&
      ::access(executableDirectory.c_str(), W_OK) == 0) {
    return executableDirectory;
  }
  const std::string base = DataHome(dataHome, home);
  if (base.empty()) return {};
  const std::string folder = base + "orvantide/";
  return MakePrivateFolder(folder) ? folder : std::string();
}

std::string ProgramDirectory() {
  // ORV_INSTALLED_BINDIR: set by the build to the folder the programs are
  // installed into, which holds no client's files even where root may write.
  return ChooseProgramDirectory(ExecutableDirectory(), WithSlash(ORV_INSTALLED_BINDIR),
                                std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::string InstalledDataDirectory() {
  const std::string executable = ExecutableDirectory();
  if (executable.empty()) return {};
  return std::filesystem::path(executable + "../share/orvantide/").lexically_normal().string();
}

}  // namespace orv
