// MIME types without GMime: whether a text from outside can stand as one in
// a Content-Type header, and the one a file name stands for. Used by the
// store, the mail records, the protocol and the service.
#pragma once

#include <string>
#include <string_view>

namespace orv::mime {

// "type/subtype", each a non-empty token (letters, digits, "!#$&^_.+-"),
// at most 127 bytes in all.
bool IsMimeType(std::string_view type);

// The type a file name stands for (GLib's shared-mime-info guess),
// "application/octet-stream" when the name says nothing.
std::string TypeOfFileName(const std::string& fileName);

}  // namespace orv::mime
