// HTML mail as plain text: the rendering a mail that only has HTML carries
// as its text body, on arrival at the service and when the client sends it.
#pragma once

#include <string>
#include <string_view>

namespace orv::mime {

// The text of `html` (UTF-8) as a reader sees it: tags gone, entities
// decoded, scripts, styles and the head left out, runs of blanks one space,
// a line break after each block (paragraph, heading, list item, table row,
// <br>), at most one empty line in a row, a link's address after its text
// when they differ. Ends with a line break unless it is empty.
std::string HtmlToText(std::string_view html);

}  // namespace orv::mime
