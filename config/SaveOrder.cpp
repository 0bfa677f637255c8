/*
 * Keeps an older save from overwriting a newer one when writes finish out of order. Next gives
 * rising numbers, and Write skips text whose number is not above the last one written for that
 * file. Take the number together with the data, not just before writing.
 */
#include "config/SaveOrder.h"

#include "base/Log.h"
#include "platform/AtomicFile.h"

namespace orv {

namespace {

bool ReplaceWhole(const std::string& path, std::string_view text, mode_t mode) {
  return ReplaceFileAtomically(path, text, mode);
}

}  // namespace

SaveOrder::SaveOrder() : writer_(ReplaceWhole) {}

std::uint64_t SaveOrder::Next() { return ++taken_; }

bool SaveOrder::Write(int file, std::uint64_t sequence, const std::string& path, const char* name,
                      std::string_view text, mode_t mode) {
  // Held during the disk write too, so that check and replacement are one step.
  std::lock_guard<std::mutex> guard(mutex_);
  if (sequence <= written_[static_cast<std::size_t>(file)]) return true;  // a newer one is there
  if (!writer_(path, text, mode)) {
    logPair("Settings file could not be written: ", name);
    return false;
  }
  // Recorded only after success, so a failed save can be retried with the same number.
  written_[static_cast<std::size_t>(file)] = sequence;
  return true;
}

void SaveOrder::SetFileWriter(FileWriter writer) {
  std::lock_guard<std::mutex> guard(mutex_);
  writer_ = writer ? std::move(writer) : FileWriter(ReplaceWhole);
}

}  // namespace orv
