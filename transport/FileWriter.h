// Writes a new file.
#pragma once

#include <sys/types.h>

#include <string>

#include "base/IWriter.h"

namespace orv {

class FileWriter final : public IWriter {
 public:
  // Removes the file if it exists and creates it anew with `mode` (less the
  // umask); Status() is 1 when it cannot be created. A symbolic link at
  // `path` is removed, never followed.
  explicit FileWriter(const std::string& path, mode_t mode = 0644);
  ~FileWriter() override;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Writes all `length` bytes and returns `length`; -1 when the file is not
  // open or the write failed.
  int Write(const void* buffer, int length) override;
  // 0; 1 when the file could not be created; E_FAIL after a failed write.
  Result Status() override { return status_; }

 private:
  int fd_ = -1;
  Result status_ = S_OK;
};

}  // namespace orv
