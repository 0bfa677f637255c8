// Mail times. The time of a received mail as the service writes it, for instance
// "Wed, 1 Oct 2008 11:04:05 +0800 (CST)": weekday, day, month, year, time
// and zone, as in mail headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Time.h"

namespace orv {

// Reads `text` (its first 127 bytes) as UTC. A comment in parentheses is
// ignored, the weekday may be followed by a space or not (or be missing),
// the month is its English abbreviation ("Jan" ... "Dec", compared by the
// first three letters), seconds may be missing, and of the zone only the
// sign and the hours count ("+0530" is five hours ahead); a zone that is not
// a sign and digits counts as UTC. False when the text is not such a time
// (no recognised month, a date that does not exist, a field out of range).
// `zoneMinutes`, when given, receives the zone as minutes ahead of UTC as
// it counted (whole hours), or nothing when the text names none.
[[nodiscard]] bool ParseMailTime(std::string_view text, FileTime& utc,
                                 std::optional<int>* zoneMinutes = nullptr);

// The time of a mail the client sends, "Wed,1 Oct 2008 11:04:05 +0800" (no
// space after the comma): the local time of `utc` in a zone `biasMinutes`
// behind UTC (UTC = local + bias), counted in whole hours.
std::string FormatMailTime(FileTime utc, int biasMinutes);
// The current time of the process clock in that form.
std::string FormatMailTime();

}  // namespace orv
