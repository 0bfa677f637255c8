// Reads a file from its start.
#pragma once

#include <string>

#include "base/IReader.h"

namespace orv {

class FileReader final : public IReader {
 public:
  // Opens an existing file for reading; Status() is 1 when it cannot be
  // opened.
  explicit FileReader(const std::string& path);
  ~FileReader() override;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The bytes read (at most `length`), 0 at the end of the file, -1 when the
  // file is not open or the read failed (Status() then tells which).
  int Read(void* buffer, int length) override;
  // 0; 1 when the file could not be opened; E_FAIL after a failed read.
  Result Status() override { return status_; }

 private:
  int fd_ = -1;
  Result status_ = S_OK;
};

}  // namespace orv
