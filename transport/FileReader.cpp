/*
 * Wraps a POSIX file descriptor opened by the constructor and closed by the destructor; status_
 * keeps the last failure.
 */
#include "transport/FileReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orv {

FileReader::FileReader(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) status_ = 1;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

int FileReader::Read(void* buffer, int length) {
  if (fd_ < 0) return -1;
  if (length <= 0) return 0;
  // A read interrupted by a signal before any data arrived is repeated, so EINTR never reaches the
  // caller as a failure.
  ssize_t count;
  do {
    count = ::read(fd_, buffer, static_cast<std::size_t>(length));
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    status_ = E_FAIL;
    return -1;
  }
  return static_cast<int>(count);
}

}  // namespace orv
