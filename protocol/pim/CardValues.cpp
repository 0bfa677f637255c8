#include "protocol/pim/CardValues.h"

#include <algorithm>
#include <cstdio>

#include "base/Decimal.h"

namespace orv {

namespace {

std::string Zeroed(const char* text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), ' ', '0');
  return out;
}

int Part(std::string_view text, std::size_t at, std::size_t length) {
  return at < text.size() ? ParseDecimal(text.substr(at, length)) : 0;
}

}  // namespace

std::string FormatCardDate(const std::optional<PimDateTime>& date) {
  const PimDateTime d = date.value_or(PimDateTime{-1, -1, -1, -1, -1, -1});
  char text[48];
  std::snprintf(text, sizeof text, "%4d%2d%2d", d.year, d.month, d.day);
  return Zeroed(text);
}

std::string FormatCardDateTime(const std::optional<PimDateTime>& time) {
  const PimDateTime t = time.value_or(PimDateTime{-1, -1, -1, -1, -1, -1});
  char text[96];
  std::snprintf(text, sizeof text, "%4d%2d%2dT%2d%2d%2d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return Zeroed(text);
}

std::optional<PimDateTime> ParseCardDate(std::string_view text) {
  PimDateTime date{Part(text, 0, 4), Part(text, 4, 2), Part(text, 6, 2), 0, 0, 0};
  if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
  return date;
}

std::optional<PimDateTime> ParseCardDateTime(std::string_view text) {
  std::optional<PimDateTime> time = ParseCardDate(text);
  if (!time) return std::nullopt;
  time->hour = Part(text, 9, 2);
  time->minute = Part(text, 11, 2);
  time->second = Part(text, 13, 2);
  return time;
}

}  // namespace orv
