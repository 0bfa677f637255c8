// Whole-file replacement that a crash cannot leave half-written.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace orv {

// Writes `content` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`. The file gets exactly `mode`. Returns
// false, leaving any previous file untouched, when a step fails.
[[nodiscard]] bool ReplaceFileAtomically(const std::string& path, std::string_view content,
                                         mode_t mode = 0644);

// Reads a whole file. Returns false when it cannot be opened or read, or is
// larger than `maxBytes`.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& content,
                                 std::size_t maxBytes = 16 * 1024 * 1024);

}  // namespace orv
