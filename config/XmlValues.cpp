/*
 * Turns settings text into numbers without reporting errors to the caller: text that cannot be
 * used becomes 0. The counter readers try the plain unsigned parse first and fall back to the
 * wrapped signed reading only when that fails.
 */
#include "config/XmlValues.h"

#include <limits>

#include "base/Decimal.h"

namespace orv {
namespace {

// Parses the whole text (blanks around it allowed; null reads as empty).
template <class T>
bool ParseWhole(const char* text, T& value) {
  return ParseWholeDecimal(text != nullptr ? std::string_view(text) : std::string_view(), value);
}

// A negative value that a 32-bit signed counter wrapped into.
bool ParseWrapped32(const char* text, std::uint32_t& value) {
  std::int64_t signedValue = 0;
  if (!ParseWhole(text, signedValue) || signedValue >= 0 ||
      signedValue < std::numeric_limits<std::int32_t>::min()) {
    return false;
  }
  // The conversion is modulo 2^32, so -1 becomes 4294967295 and -2147483648 becomes 2147483648.
  value = static_cast<std::uint32_t>(static_cast<std::int32_t>(signedValue));
  return true;
}

}  // namespace

std::int32_t ParseInt32(const char* text) {
  std::int32_t value = 0;
  return ParseWhole(text, value) ? value : 0;
}

bool ParseFlag(const char* text) { return ParseInt32(text) != 0; }

std::uint64_t ParseCounter64(const char* text) {
  std::uint64_t value = 0;
  if (ParseWhole(text, value)) return value;
  std::uint32_t wrapped = 0;
  // The 32-bit result widens without a sign: -1 gives 4294967295, not 2^64-1.
  return ParseWrapped32(text, wrapped) ? wrapped : 0;
}

std::uint32_t ParseCounter32(const char* text) {
  std::uint32_t value = 0;
  if (ParseWhole(text, value) || ParseWrapped32(text, value)) return value;
  return 0;
}

std::uint32_t ParseHalf(const char* text) {
  std::int64_t value = 0;
  // Both spellings of the same bits agree: -1 and 4294967295 each give 0xFFFFFFFF, while
  // 4294967296 gives 0.
  if (!ParseWhole(text, value) || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::uint32_t>::max()) {
    return 0;
  }
  return static_cast<std::uint32_t>(value);
}

std::string FlagText(bool flag) { return flag ? "1" : "0"; }

}  // namespace orv
