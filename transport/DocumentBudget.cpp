/*
 * Measures a response document by scanning its text once, without building a tree. Run jumps from
 * one "<" to the next and Markup skips or counts what starts there. StartTag does the counting of
 * elements, attributes and depth, and leaves a message in the shared fault_ when a limit is
 * passed. Run tests fault_ after every piece of markup, because a limit that was passed and markup
 * that was cut short both come back as kEnd.
 */
#include "transport/DocumentBudget.h"

#include "transport/Limits.h"

namespace orv {
namespace {

constexpr std::size_t kEnd = std::string_view::npos;

bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
  // `at` may equal the text's size, as after a final "<": substr then gives an empty view and no
  // prefix matches. A larger `at` would throw.
  return text.substr(at, prefix.size()) == prefix;
}

// The position just after `terminator` from `at` on; kEnd when it is missing.
std::size_t After(std::string_view text, std::size_t at, std::string_view terminator) {
  const std::size_t found = text.find(terminator, at);
  return found == kEnd ? kEnd : found + terminator.size();
}

// Keeps a view of the text and a reference to the budget, so both must outlive it.
class Measure {
 public:
  Measure(std::string_view text, const DocumentBudget& budget) : text_(text), budget_(budget) {}

  bool Run(std::string& fault) {
    if (static_cast<std::int64_t>(text_.size()) > budget_.maxBytes) {
      fault = "document larger than its budget, bytes " + std::to_string(text_.size());
      return false;
    }
    std::size_t at = 0;
    while (at < text_.size()) {
      const std::size_t open = text_.find('<', at);
      if (open == kEnd) break;
      at = Markup(open + 1);
      if (!fault_.empty()) {
        fault = fault_;
        return false;
      }
    }
    return true;
  }

 private:
  // Measures the markup that starts after the "<" at `at - 1`; returns the
  // position after it (the text's end when it is cut short).
  std::size_t Markup(std::size_t at) {
    std::size_t next = kEnd;
    // The comment and CDATA tests must come before the plain "!" test, which would match both and
    // end them at the first ">" inside.
    if (StartsWith(text_, at, "!--")) {
      next = After(text_, at + 3, "-->");
    } else if (StartsWith(text_, at, "![CDATA[")) {
      next = After(text_, at + 8, "]]>");
    } else if (StartsWith(text_, at, "?")) {
      next = After(text_, at + 1, "?>");
    } else if (StartsWith(text_, at, "!")) {
      next = After(text_, at + 1, ">");
    } else if (StartsWith(text_, at, "/")) {
      // A stray end tag must not take the depth below 0, or later nesting would be undercounted.
      if (depth_ > 0) --depth_;
      next = After(text_, at + 1, ">");
    } else {
      next = StartTag(at);
    }
    return next == kEnd ? text_.size() : next;
  }

  std::size_t StartTag(std::size_t at) {
    // Counted before comparing, so exactly maxElements start tags pass and the next one fails.
    if (++elements_ > budget_.maxElements) {
      fault_ = "document has more elements than its budget";
      return kEnd;
    }
    int attributes = 0;
    char last = 0;  // the last character outside quotes before ">"
    for (std::size_t i = at; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c == '"' || c == '\'') {
        const std::size_t close = text_.find(c, i + 1);
        if (close == kEnd) return kEnd;
        // Jumps to the closing quote, so a "/" in the value is not taken for the tag's end: <a
        // b="x/"> leaves a quote in `last` and counts as open.
        i = close;
        last = c;
      } else if (c == '=') {
        if (++attributes > budget_.maxAttributesPerElement) {
          fault_ = "document element has more attributes than its budget";
          return kEnd;
        }
        last = c;
      } else if (c == '>') {
        // An empty-element tag such as <a/> or <a / > leaves "/" in `last`, since blanks are not
        // recorded, and skips the depth count because no end tag will lower it again.
        if (last != '/' && ++depth_ > budget_.maxDepth) {
          fault_ = "document nested deeper than its budget";
          return kEnd;
        }
        return i + 1;
      } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        last = c;
      }
    }
    return kEnd;
  }

  std::string_view text_;
  const DocumentBudget& budget_;
  std::int64_t elements_ = 0;
  int depth_ = 0;
  std::string fault_;
};

}  // namespace

DocumentBudget ResponseDocumentBudget() {
  return DocumentBudget{kMaxDocumentBytes, kMaxDocumentElements, kMaxAttributesPerElement,
                        kMaxDocumentDepth};
}

bool WithinDocumentBudget(std::string_view text, const DocumentBudget& budget, std::string& fault) {
  return Measure(text, budget).Run(fault);
}

}  // namespace orv
