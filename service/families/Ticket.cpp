#include "service/families/Ticket.h"

#include <algorithm>

#include "platform/Time.h"

namespace orv::service {
namespace {

std::uint16_t Digits(std::string_view text, std::size_t at, std::size_t count) {
  std::uint16_t value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    value = static_cast<std::uint16_t>(value * 10 + (text[i] - '0'));
  }
  return value;
}

}  // namespace

bool ParseTicket(std::string_view ticket, std::int64_t& utcMs) {
  if (ticket.size() != 17 && ticket.size() != 18) return false;
  if (!std::all_of(ticket.begin(), ticket.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // The number is printed with at least 3 digits, so a 4-digit one never
  // starts with 0.
  if (ticket.size() == 18 && ticket[14] == '0') return false;
  SystemTime named;
  named.year = Digits(ticket, 0, 4);
  named.month = Digits(ticket, 4, 2);
  named.day = Digits(ticket, 6, 2);
  named.hour = Digits(ticket, 8, 2);
  named.minute = Digits(ticket, 10, 2);
  named.second = Digits(ticket, 12, 2);
  if (named.year < 1970 || named.month < 1 || named.month > 12 || named.day < 1 ||
      named.hour > 23 || named.minute > 59 || named.second > 59) {
    return false;
  }
  // A day beyond the month's end (0231) would roll over into the next month.
  const FileTime time = FileTimeFromSystemTime(named);
  const SystemTime back = SystemTimeFromFileTime(time);
  if (back.day != named.day || back.month != named.month) return false;
  utcMs = UnixMsFromFileTime(time);
  return true;
}

}  // namespace orv::service
