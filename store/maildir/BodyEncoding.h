// How a text body goes into a message file: readable in the raw file, and
// with every byte of it coming back (a body's length counts when its rest
// is fetched).
#pragma once

#include <string>
#include <string_view>

namespace orv {

enum class BodyEncoding { k7bit, k8bit, kQuotedPrintable };

// 7bit for lines of printable ASCII, 8bit for lines of UTF-8 text;
// quoted-printable for anything else: a last line without its line end,
// carriage returns or other control bytes but tabs, lines over 998 bytes,
// bytes that are no UTF-8.
BodyEncoding ChooseBodyEncoding(std::string_view body);

// `body` as quoted-printable that decodes to exactly its bytes: "\n" are
// hard line ends, every other control byte and "=" is escaped, lines are
// broken softly before 76 characters, and a body without a last line end
// ends in a soft break. (GMime's own encoder ends every body with a line
// end and drops carriage returns, so it does not keep every byte.)
std::string QuotedPrintable(std::string_view body);

}  // namespace orv
