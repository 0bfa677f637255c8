/*
 * Converts between mail-header times and UTC file times. ParseMailTime splits the text into words,
 * checks each field, builds the time as written and then subtracts the zone; FormatMailTime shifts
 * UTC by the bias first and prints the result. Both directions count zones in whole hours, and the
 * parser splits at commas, so it can read what the formatter prints.
 */
#include "mailstore/MailTime.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Decimal.h"
#include "platform/Clock.h"

namespace orv {
namespace {

constexpr std::size_t kMaxTimeTextBytes = 127;

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The words of the text, split at blanks and commas.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  // The index runs one past the last character so that the final word is closed too. Neighbouring
  // separators produce no empty word: "Wed, 1" and "Wed,1" both give "Wed" and "1".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ' ' || text[i] == '\t' || text[i] == ',') {
      if (i > start) words.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return words;
}

bool IsLetters(std::string_view word) {
  for (const char c : word) {
    if (std::isalpha(static_cast<unsigned char>(c)) == 0) return false;
  }
  return !word.empty();
}

int MonthOf(std::string_view word) {
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    // The comparison is case-sensitive: "October" matches "Oct" and gives 10, "OCT" gives 0, which
    // the caller takes as no month.
    if (word.substr(0, 3) == kMonths[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

template <class T>
bool Number(std::string_view word, T min, T max, T& value) {
  return ParseWholeDecimal(word, value) && value >= min && value <= max;
}

// "hh:mm" or "hh:mm:ss".
bool ReadClock(std::string_view word, SystemTime& time) {
  const std::size_t first = word.find(':');
  if (first == std::string_view::npos) return false;
  const std::size_t second = word.find(':', first + 1);
  std::uint16_t seconds = 0;
  if (second != std::string_view::npos &&
      !Number<std::uint16_t>(word.substr(second + 1), 0, 60, seconds)) {
    return false;
  }
  time.second = seconds == 60 ? 59 : seconds;  // a leap second counts as the one before
  // In "11:04:05" the colons are at 2 and 5, so the minutes are the 2 characters from 3. In
  // "11:04" there is no second colon; the count is then huge and substr clips it to the end of the
  // word.
  return Number<std::uint16_t>(word.substr(0, first), 0, 23, time.hour) &&
         Number<std::uint16_t>(word.substr(first + 1, second - first - 1), 0, 59, time.minute);
}

// Hours that the zone is ahead of UTC: "+0800" 8, "-0530" -5; nothing for
// a word that is no zone.
std::optional<int> ZoneHours(std::string_view word) {
  // At least a sign and two digits are needed: "+8" and "GMT" name no zone. Whatever follows the
  // two digits is ignored.
  if (word.size() < 3 || (word[0] != '+' && word[0] != '-')) return std::nullopt;
  if (std::isdigit(static_cast<unsigned char>(word[1])) == 0 ||
      std::isdigit(static_cast<unsigned char>(word[2])) == 0) {
    return std::nullopt;
  }
  const int hours = (word[1] - '0') * 10 + (word[2] - '0');
  return word[0] == '+' ? hours : -hours;
}

}  // namespace

bool ParseMailTime(std::string_view text, FileTime& utc, std::optional<int>* zoneMinutes) {
  text = text.substr(0, kMaxTimeTextBytes);
  text = text.substr(0, text.find('('));
  std::vector<std::string_view> words = Words(text);
  // Only a first word made of letters alone is dropped, so day, month, year and clock are words 0
  // to 3 with or without a weekday, and the zone is word 4.
  if (!words.empty() && IsLetters(words.front())) words.erase(words.begin());  // the weekday
  if (words.size() < 4) return false;
  SystemTime time;
  const int month = MonthOf(words[1]);
  if (month == 0 || !Number<std::uint16_t>(words[0], 1, 31, time.day) ||
      !Number<std::uint16_t>(words[2], 1601, 9999, time.year) || !ReadClock(words[3], time)) {
    return false;
  }
  time.month = static_cast<std::uint16_t>(month);
  const FileTime local = FileTimeFromSystemTime(time);
  // A day the month does not have (30 February) comes back as another date.
  const SystemTime check = SystemTimeFromFileTime(local);
  if (check.day != time.day || check.month != time.month) return false;
  const std::optional<int> named = words.size() > 4 ? ZoneHours(words[4]) : std::nullopt;
  // "+0800" reports 480 and "-0530" reports -300. "+0000" reports 0, which differs from the empty
  // value of a text without a zone, although both count as UTC below.
  if (zoneMinutes != nullptr) *zoneMinutes = named ? std::optional<int>(*named * 60) : std::nullopt;
  const int zone = named.value_or(0);
  // A zone ahead of UTC is subtracted: 11:04:05 +0800 becomes 03:04:05 UTC. The arithmetic is
  // signed because a zone behind UTC gives a negative offset, which moves the time forward.
  const std::int64_t offset = std::int64_t{zone} * 3600 * kFileTimeTicksPerSecond;
  utc = static_cast<FileTime>(static_cast<std::int64_t>(local) - offset);
  return true;
}

std::string FormatMailTime(FileTime utc, int biasMinutes) {
  // The division drops the odd minutes: a bias of -330 gives -5. The shift and the printed zone
  // both use this value, so clock time and "+0500" still name the same instant.
  const int biasHours = biasMinutes / 60;
  const std::int64_t shift = std::int64_t{biasHours} * 3600 * kFileTimeTicksPerSecond;
  const SystemTime local =
      SystemTimeFromFileTime(static_cast<FileTime>(static_cast<std::int64_t>(utc) - shift));
  char text[64];
  // The bias has the opposite sign of the printed zone: -8 prints as "+0800", and 0 prints as
  // "+0000". Adding 11 modulo 12 turns months 1 to 12 into indexes 0 to 11.
  std::snprintf(text, sizeof(text), "%s,%d %.3s %d %02d:%02d:%02d %c%02d00",
                kWeekdays[local.dayOfWeek % 7], local.day, kMonths[(local.month + 11) % 12].data(),
                local.year, local.hour, local.minute, local.second, biasHours <= 0 ? '+' : '-',
                biasHours < 0 ? -biasHours : biasHours);
  return text;
}

std::string FormatMailTime() {
  IClock& clock = Clock();
  return FormatMailTime(clock.UtcNow(), clock.BiasMinutes());
}

}  // namespace orv
