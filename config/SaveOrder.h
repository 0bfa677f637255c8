// The order in which the saves of each settings file reach the disk. A save
// is numbered when it is taken, under the settings lock, and written later
// without it; a save that comes to the disk after a later one of the same
// file has been written is dropped, so every file ends with the newest
// record. Writes hold a lock of their own, never the settings lock.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ResultCodes.h"

namespace orv {

class SaveOrder {
 public:
  // Replaces a file whole; the cause when it could not (the old file
  // stays): STG_E_MEDIUMFULL for a full disk, E_ACCESSDENIED for a
  // directory or file that may not be written, E_FAIL for anything else.
  using FileWriter =
      std::function<Result(const std::string& path, std::string_view text, mode_t mode)>;
  static constexpr int kFiles = 7;  // one per SettingsFile

  SaveOrder();
  SaveOrder(const SaveOrder&) = delete;
  SaveOrder& operator=(const SaveOrder&) = delete;

  // Under the settings lock: the number of a new save.
  std::uint64_t Next();
  // Writes `text` to `path` unless a save of file `file` numbered after
  // `sequence` has been written already. The writer's cause, logged here
  // by file name and nowhere else, when the write failed.
  [[nodiscard]] Result Write(int file, std::uint64_t sequence, const std::string& path,
                             const char* name, std::string_view text, mode_t mode);
  // Replaces the atomic file replacement, for a test that watches a write;
  // null puts it back.
  void SetFileWriter(FileWriter writer);

 private:
  std::uint64_t taken_ = 0;  // under the settings lock
  std::mutex mutex_;         // guards what follows; held while a file is written
  std::array<std::uint64_t, kFiles> written_{};
  FileWriter writer_;
};

}  // namespace orv
