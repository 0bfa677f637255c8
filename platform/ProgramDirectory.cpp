/*
 * Resolves the /proc/self/exe link and cuts the result after its last slash.
 */
#include "platform/ProgramDirectory.h"

#include <unistd.h>

#include <climits>

namespace orv {

std::string ProgramDirectory() {
  char path[PATH_MAX];
  // readlink adds no terminating null, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return {};
  std::string directory(path, static_cast<std::size_t>(length));
  const auto slash = directory.rfind('/');
  if (slash == std::string::npos) return {};
  directory.resize(slash + 1);
  return directory;
}

}  // namespace orv
