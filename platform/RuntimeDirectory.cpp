#include "platform/RuntimeDirectory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orv {

bool IsPrivateDirectory(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::string UserRuntimeDirectory() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] == '/' && IsPrivateDirectory(xdg)) {
    std::string dir = xdg;
    if (dir.back() != '/') dir += '/';
    return dir;
  }
  // Without a session manager (cron, an ssh login without pam_systemd): a
  // directory of our own in /tmp, which another user may have made first,
  // so it is used only when it is ours and private.
  const std::string fallback = "/tmp/orvantide-" + std::to_string(::getuid());
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return "";
  return IsPrivateDirectory(fallback) ? fallback + "/" : "";
}

}  // namespace orv
