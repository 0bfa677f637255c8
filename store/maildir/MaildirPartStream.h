// The data of an attachment that is still arriving: a file of its own in the
// store's parts directory, so each piece is appended there instead of
// rewriting the message. Commit flushes the file to disk.
#pragma once

#include <functional>
#include <string>

#include "store/IPropertyStream.h"
#include "store/PropValue.h"

namespace orv {

class MaildirPartStream final : public IPropertyStream {
 public:
  using Committed = std::function<void(std::uint64_t size)>;

  // A writable stream creates the file on its first write or commit; a
  // stream without `committed` is read-only.
  MaildirPartStream(std::string path, Committed committed)
      : path_(std::move(path)), committed_(std::move(committed)) {}
  ~MaildirPartStream() override;
  MaildirPartStream(const MaildirPartStream&) = delete;
  MaildirPartStream& operator=(const MaildirPartStream&) = delete;

  Result Read(void* buffer, std::size_t size, std::size_t& read) override;
  Result Write(const void* data, std::size_t size, std::size_t& written) override;
  Result Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t& position) override;
  Result Commit() override;

 private:
  Result Opened();
  std::uint64_t Size();

  std::string path_;
  Committed committed_;
  int fd_ = -1;
  std::uint64_t position_ = 0;
  // Reads are served from a buffer: callers read in small pieces.
  Bytes buffer_;
  std::uint64_t bufferStart_ = 0;
};

}  // namespace orv
