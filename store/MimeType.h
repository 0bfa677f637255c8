// Whether a text can stand as a MIME type in a Content-Type header: the
// check the store, the protocol and the service apply to a type that came
// from outside before it goes into a header.
#pragma once

#include <string_view>

namespace orv::mime {

// "type/subtype", each a non-empty token (letters, digits, "!#$&^_.+-"),
// at most 127 bytes in all.
bool IsMimeType(std::string_view type);

}  // namespace orv::mime
