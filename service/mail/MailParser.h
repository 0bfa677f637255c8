// A message handed to `deliver` (RFC 5322, MIME), read with GMime 3 into
// what the service keeps: every text converted to UTF-8, the text body and
// the attachments decoded, the address lists in the form the client reads.
#pragma once

#include <string_view>

#include "service/store/MailStore.h"

namespace orv::service {

// The longest header text kept of the headers that threads need.
constexpr std::size_t kMaxHeaderBytes = 2000;

// Fills `mail` (not its identity) from `bytes`, with the headers that
// threads and replies need and each attachment's type. The body is the first
// text/plain part that is not an attachment (of a multipart/alternative the
// text/plain alternative; without one its last alternative is an
// attachment); every other part is an attachment, an embedded message as a
// ".eml" file. Without a Date header `time` stays empty (`deliver` gives
// it the time of delivery). False when the bytes are not a message at all.
[[nodiscard]] bool ParseDeliveredMail(std::string_view bytes, Mail& mail);

// An address list in the client's form: entries separated by ", ", each
// "\"NAME\" <ADDRESS>", a bare address, or a bare name. Quotes in names
// become apostrophes, so that no name can end its quotes early.
std::string ClientAddressList(const std::vector<std::pair<std::string, std::string>>& entries);

// A time in the form of mail headers, "Wed, 1 Oct 2008 11:04:05 +0800",
// from Unix seconds and the zone's offset in minutes.
std::string MailTimeText(std::int64_t unixSeconds, int offsetMinutes);

}  // namespace orv::service
