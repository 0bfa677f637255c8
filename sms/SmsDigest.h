// The digest by which an SMS is known to the service: MD5 of its sender and
// its text, as 32 lower-case hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// Where the text of an SMS was read from. A text read from the subject is
// digested with its terminating zero byte (as the handset's subject buffer
// held it); a text read from the body stream without.
enum class SmsTextSource { kSubject, kBody };

// MD5 over the bytes of `sender`, then those of `text` (and a zero byte for
// a subject).
std::string SmsDigest(std::string_view sender, std::string_view text, SmsTextSource source);

// The digest of a message the SMS store is given: its text is kept as the
// subject, and no text at all reads as an empty body.
std::string StoredSmsDigest(std::string_view sender, std::string_view text);

}  // namespace orv
