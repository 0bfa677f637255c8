/*
 * Replaces a file through a temporary sibling and reads a file back under a size cap. Writing
 * keeps a fixed order: create, set the mode, write, fsync, close, rename, then fsync of the
 * directory. A step that fails after creation, up to and including the rename, removes the
 * temporary file.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace orv {
namespace {

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  // The slash is kept so that "/name" gives "/" and not an empty path.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  // mkstemp writes the name it chose over the X's, so it needs a writable, terminated buffer;
  // rename and unlink then use that name.
  std::vector<char> temp(path.begin(), path.end());
  const std::string suffix = ".tmp-XXXXXX";
  temp.insert(temp.end(), suffix.begin(), suffix.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
  // close comes first in the expression so that it runs even after a failed step.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.data(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.data());
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& content, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  char buffer[8192];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    if (data.size() + static_cast<std::size_t>(got) > maxBytes) {
      ok = false;
      break;
    }
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // Assigned only on success: a failed read leaves the caller's text as it was.
  if (ok) content = std::move(data);
  return ok;
}

}  // namespace orv
