#include "transport/FileWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orv {

FileWriter::FileWriter(const std::string& path, mode_t mode) {
  // Delete first, then create exclusively: the new content never lands in a
  // file (or link target) that someone else has open.
  ::unlink(path.c_str());
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd_ < 0) status_ = 1;
}

FileWriter::~FileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

int FileWriter::Write(const void* buffer, int length) {
  if (fd_ < 0 || length < 0) return -1;
  const auto* in = static_cast<const char*>(buffer);
  int done = 0;
  // A short write is continued, so every byte given is written or the call
  // fails.
  while (done < length) {
    const ssize_t count = ::write(fd_, in + done, static_cast<std::size_t>(length - done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      status_ = E_FAIL;
      return -1;
    }
    done += static_cast<int>(count);
  }
  return length;
}

}  // namespace orv
