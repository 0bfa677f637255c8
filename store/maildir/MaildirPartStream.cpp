/*
 * Reads and writes one file through a descriptor that is opened on first need and kept until
 * destruction. Reads, writes and seeks share position_; reads are copied out of a 64 KiB window
 * starting at bufferStart_, and a write empties that window so that later reads see the new bytes.
 * Commit flushes the file and then reports its size through committed_.
 */
#include "store/maildir/MaildirPartStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/BufferStream.h"
#include "store/maildir/MaildirFiles.h"

namespace orv {
namespace {

constexpr std::size_t kReadBuffer = 64 * 1024;

}  // namespace

MaildirPartStream::~MaildirPartStream() {
  if (fd_ >= 0) ::close(fd_);
}

Result MaildirPartStream::Opened() {
  if (fd_ >= 0) return S_OK;
  // A read that gets this far also creates the file when the stream is writable; a read-only
  // stream fails on a missing file instead.
  fd_ = committed_ ? ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                   : ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0 ? S_OK : ResultFromErrno(errno);
}

std::uint64_t MaildirPartStream::Size() {
  struct stat info {};
  // Before the file is open its size is taken by path, which creates nothing; a failed call counts
  // as size 0.
  if (fd_ >= 0 ? ::fstat(fd_, &info) != 0 : ::stat(path_.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

Result MaildirPartStream::Read(void* buffer, std::size_t size, std::size_t& read) {
  read = 0;
  if (fd_ < 0 && !committed_ && Size() == 0) return S_OK;  // nothing has arrived yet
  Result result = Opened();
  if (result != S_OK) return result;
  // With 65536 bytes buffered from 0, position 65536 is outside and the next window starts there.
  // Seek can leave the buffer alone because this test is made on each read.
  const bool buffered = position_ >= bufferStart_ && position_ < bufferStart_ + buffer_.size();
  if (!buffered) {
    buffer_.resize(kReadBuffer);
    const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(position_));
    if (got < 0) {
      buffer_.clear();
      return ResultFromErrno(errno);
    }
    // At the end of the file got is 0, so the window is empty and the caller gets S_OK with read
    // 0.
    buffer_.resize(static_cast<std::size_t>(got));
    bufferStart_ = position_;
  }
  const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
  read = std::min(size, buffer_.size() - offset);
  if (read > 0) std::memcpy(buffer, buffer_.data() + offset, read);
  position_ += read;
  return S_OK;
}

Result MaildirPartStream::Write(const void* data, std::size_t size, std::size_t& written) {
  written = 0;
  if (!committed_) return E_ACCESSDENIED;
  Result result = Opened();
  if (result != S_OK) return result;
  buffer_.clear();
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (written < size) {
    const ssize_t done =
        ::pwrite(fd_, bytes + written, size - written, static_cast<off_t>(position_ + written));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return ResultFromErrno(errno);
    written += static_cast<std::size_t>(done);
  }
  // Moved only after the whole write: on an error position_ stays put while written tells how much
  // reached the file.
  position_ += written;
  return S_OK;
}

Result MaildirPartStream::Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position) {
  std::uint64_t target = 0;
  if (!SeekTarget(position_, Size(), offset, origin, target)) return E_INVALIDARG;
  position_ = target;
  position = target;
  return S_OK;
}

Result MaildirPartStream::Commit() {
  if (!committed_) return E_ACCESSDENIED;
  const Result result = Opened();
  if (result != S_OK) return result;
  if (::fsync(fd_) != 0) return ResultFromErrno(errno);
  committed_(Size());
  return S_OK;
}

}  // namespace orv
