#include "store/maildir/BodyEncoding.h"

#include <glib.h>

namespace orv {
namespace {

constexpr std::size_t kMaxLineBytes = 998;
constexpr std::size_t kMaxEncodedLine = 75;  // and the "=" of a soft break

}  // namespace

BodyEncoding ChooseBodyEncoding(std::string_view body) {
  if (!body.empty() && body.back() != '\n') return BodyEncoding::kQuotedPrintable;
  bool ascii = true;
  std::size_t lineLength = 0;
  for (std::size_t at = 0; at < body.size(); ++at) {
    const char c = body[at];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      lineLength = 0;
      continue;
    }
    // A line that begins with "--" could read as a boundary of the
    // multipart around the body.
    if (lineLength == 0 && c == '-' && at + 1 < body.size() && body[at + 1] == '-') {
      return BodyEncoding::kQuotedPrintable;
    }
    if ((byte < 0x20 && c != '\t') || byte == 0x7F || ++lineLength > kMaxLineBytes) {
      return BodyEncoding::kQuotedPrintable;
    }
    ascii = ascii && byte < 0x80;
  }
  if (ascii) return BodyEncoding::k7bit;
  return g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)
             ? BodyEncoding::k8bit
             : BodyEncoding::kQuotedPrintable;
}

std::string QuotedPrintable(std::string_view body) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(body.size() + body.size() / 2);
  std::size_t lineLength = 0;
  const auto put = [&](std::string_view piece) {
    if (lineLength + piece.size() > kMaxEncodedLine) {
      out += "=\n";
      lineLength = 0;
    }
    // No encoded line begins with "-": none can read as a boundary.
    if (lineLength == 0 && piece == "-") piece = "=2D";
    out += piece;
    lineLength += piece.size();
  };
  for (std::size_t at = 0; at < body.size(); ++at) {
    const char c = body[at];
    if (c == '\n') {
      out += '\n';
      lineLength = 0;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    // Blanks at a line's end would be taken off by a reader.
    const bool lineEnds = at + 1 == body.size() || body[at + 1] == '\n';
    if ((byte >= 33 && byte <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnds)) {
      put(std::string_view(&c, 1));
    } else {
      const char escaped[3] = {'=', kHex[byte >> 4], kHex[byte & 0x0F]};
      put(std::string_view(escaped, 3));
    }
  }
  if (!body.empty() && body.back() != '\n') out += "=\n";
  return out;
}

}  // namespace orv
