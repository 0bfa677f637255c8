// What both readers of mail ask of a GMime part: the store reading its
// message files and the service reading delivered mail. Its type, whether
// it is an attachment, its decoded content, its whole text.
#pragma once

#include <gmime/gmime.h>

#include <optional>
#include <string>
#include <string_view>

namespace orv::mime {

// Whether the part's content type is TYPE/SUBTYPE ("*" matches any subtype).
bool IsType(GMimeObject* object, const char* type, const char* subtype);
// Whether the part's disposition is "attachment".
bool IsAttachment(GMimeObject* object);
// The part's "type/subtype", "application/octet-stream" when it has none.
std::string MimeTypeOf(GMimeObject* object);
// The message in `data` as a message/rfc822 part (a forwarded mail carries
// no transfer encoding of its own), marked as an attachment named
// `fileName` when it is not empty; null when `data` holds no message.
GMimeObject* ForwardedMailPart(GMimeStream* data, const std::string& fileName);
// Labels a text part whose `data` is UTF-8 (and not plain ASCII) as
// charset=utf-8, so that readers do not take it for another charset.
void LabelUtf8Text(GMimePart* part, std::string_view data);
// The part's content with its transfer encoding removed; empty without one.
std::string Decoded(GMimePart* part);
// The object as it is written into a file, headers included; nothing when
// GMime cannot write it.
std::optional<std::string> Written(GMimeObject* object);

}  // namespace orv::mime
