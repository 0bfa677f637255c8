// The budget within which a response document is parsed. The XML library's
// cost grows with the square of the attributes of one element and with the
// nesting depth, so a small hostile document could hold a thread for
// minutes; the document is measured first, in one pass over its text that
// reads nothing beyond it, and refused when it exceeds the budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

struct DocumentBudget {
  std::int64_t maxBytes;
  std::int64_t maxElements;
  int maxAttributesPerElement;
  int maxDepth;
};

// The budget of every response document (Limits.h has the values).
DocumentBudget ResponseDocumentBudget();

// True when `text` stays within `budget`. Counts the start tags, the
// attributes of each and the nesting as the parser will see them: markup
// inside comments, CDATA sections, processing instructions and
// declarations, and ">" or "=" inside quoted attribute values do not count.
// Text that is not well-formed is measured as far as it goes; the parser
// refuses it afterwards. Otherwise `fault` names what was exceeded.
[[nodiscard]] bool WithinDocumentBudget(std::string_view text, const DocumentBudget& budget,
                                        std::string& fault);

}  // namespace orv
