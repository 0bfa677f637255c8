// The check every store applies to a folder name before it creates one: the
// name may come from the service, and on disk it becomes a directory name.
#pragma once

#include <string_view>

namespace orv {

constexpr std::size_t kMaxFolderNameBytes = 255;

// False for an empty name, one longer than 255 bytes, one containing "/",
// "." or a control character, and for invalid UTF-8.
bool IsValidFolderName(std::string_view name);

}  // namespace orv
