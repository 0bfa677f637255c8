// Whole-file replacement that a crash cannot leave half-written.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Writes `content` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`. The file gets exactly `mode`. Returns
// false, leaving any previous file untouched, when a step fails.
[[nodiscard]] bool ReplaceFileAtomically(const std::string& path, std::string_view content,
                                         mode_t mode = 0644);

// Removes the temporary files that a replacement of `dir` (ending in "/") +
// NAME left behind when it was stopped midway (a kill, a power cut), for
// each NAME of `names`: regular files named NAME + ".tmp-" + six letters or
// digits, as the replacement names them. Nothing else is touched. Returns
// the names removed, in order.
std::vector<std::string> RemoveLeftoverTemporaryFiles(const std::string& dir,
                                                      const std::vector<std::string>& names);

// Reads a whole file. Returns false when it cannot be opened or read, or is
// larger than `maxBytes`.
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& content,
                                 std::size_t maxBytes = 16 * 1024 * 1024);

}  // namespace orv
