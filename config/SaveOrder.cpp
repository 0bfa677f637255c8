#include "config/SaveOrder.h"

#include <cerrno>

#include "base/Log.h"
#include "platform/AtomicFile.h"

namespace orv {

namespace {

Result CauseOf(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return STG_E_MEDIUMFULL;
    case EACCES:
    case EPERM:
    case EROFS:
      return E_ACCESSDENIED;
    default:
      return E_FAIL;
  }
}

// The replacement leaves the errno of the step that failed: its clean-up
// (close, unlink) succeeds and does not change it.
Result ReplaceWhole(const std::string& path, std::string_view text, mode_t mode) {
  errno = 0;
  return ReplaceFileAtomically(path, text, mode) ? S_OK : CauseOf(errno);
}

}  // namespace

SaveOrder::SaveOrder() : writer_(ReplaceWhole) {}

std::uint64_t SaveOrder::Next() { return ++taken_; }

Result SaveOrder::Write(int file, std::uint64_t sequence, const std::string& path, const char* name,
                        std::string_view text, mode_t mode) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (sequence <= written_[static_cast<std::size_t>(file)]) return S_OK;  // a newer one is there
  const Result written = writer_(path, text, mode);
  if (written != S_OK) {
    logPair("Settings file could not be written: ", name);
    return written;
  }
  written_[static_cast<std::size_t>(file)] = sequence;
  return S_OK;
}

void SaveOrder::SetFileWriter(FileWriter writer) {
  std::lock_guard<std::mutex> guard(mutex_);
  writer_ = writer ? std::move(writer) : FileWriter(ReplaceWhole);
}

}  // namespace orv
