#include "headless/ResultText.h"

namespace orv {

std::string HexText(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "0x" + text;
}

std::string ResultText(Result code) {
  if (code >= 0 && code < 0x10000) return std::to_string(code);
  return HexText(static_cast<std::uint32_t>(code));
}

}  // namespace orv
