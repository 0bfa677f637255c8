// The texts the client writes into the mail it stores, in the program's two
// languages (the settings' `language`: 0 Chinese, any other English).
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// The line that ends a body cut by the download setting: how much is
// missing (in KB, rounded up) and that flagging the mail fetches it. Starts
// and ends with a line break.
std::string IncompleteBodyMarker(std::int32_t language, std::int64_t missingBytes);

// The text of an attachment that has not been downloaded: its name, type
// and size, and that flagging the mail fetches it.
std::string PendingAttachmentNote(std::int32_t language, const std::string& fileName,
                                  const std::string& contentType, std::int64_t size);

}  // namespace orv
