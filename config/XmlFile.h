// Reading and writing one settings document in the program directory.
// Internal to the settings files.
#pragma once

#include <tinyxml2.h>

#include <new>
#include <string>

namespace orv {

// Settings files are small; anything larger than this is not ours.
inline constexpr std::size_t kSettingsFileLimit = 4 * 1024 * 1024;

// True when nothing exists at `path` (as opposed to a file we cannot read).
bool FileMissing(const std::string& path);

// Reads `dir` + `name` into `document`. Returns true when the file parsed and
// has a root element. A missing file returns false. A file that exists but
// cannot be read, does not parse or has no root is renamed to NAME.broken
// (replacing an older one), logging one line, and returns false; when even
// the rename fails it stays where it is (FileMissing stays false).
[[nodiscard]] bool ReadSettingsDocument(const std::string& dir, const char* name,
                                        tinyxml2::XMLDocument& document);

// The document as the files hold it: one element per line, indented, no
// declaration.
std::string PrintDocument(const tinyxml2::XMLDocument& document);

// Runs `work` (which returns bool) and turns memory exhaustion inside the
// XML library or the standard containers into false.
template <class Work>
bool WithoutThrowing(Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace orv
