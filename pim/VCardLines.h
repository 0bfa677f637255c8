// vCard 3.0 content lines (RFC 2425/2426): unfolding, parameters, value
// escapes, and folding at 75 bytes when written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct VCardLine {
  std::string group;
  std::string name;                                         // upper case
  std::vector<std::pair<std::string, std::string>> params;  // names upper case
  std::string value;                                        // as written, escapes included
  std::string raw;                                          // the unfolded line as read

  // The upper-case TYPE values, also those of 2.1's bare parameters.
  bool HasType(std::string_view type) const;
};

// The lines between BEGIN:VCARD and END:VCARD of the first card of `text`
// (those two excluded). False when the text holds no card.
[[nodiscard]] bool ReadVCardLines(std::string_view text, std::vector<VCardLine>& lines);

// Text values: "\\", "\n", "\," and "\;" decoded.
std::string UnescapeVCardText(std::string_view value);
std::string EscapeVCardText(std::string_view text);
// A structured value split at unescaped `separator`, each part decoded.
std::vector<std::string> SplitVCardValue(std::string_view value, char separator);

// One line "NAME;PARAMS:VALUE" folded at 75 bytes (without cutting a
// character), ending in CRLF. `value` is already escaped.
std::string FoldVCardLine(std::string_view line);

}  // namespace orv
