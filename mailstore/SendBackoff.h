// When a mail that could not be sent is tried again: 1, 2, 5, 10 and 30
// minutes after the first, second, ... failed attempt, then every hour;
// and when the client stops trying (two days after the first failure).
#pragma once

#include <cstdint>

namespace orv {

constexpr std::int64_t kMinuteMs = 60 * 1000;
// A mail that has not gone out this long after its first failure is given
// up: it goes back to Drafts with a notice in the Inbox.
constexpr std::int64_t kSendGiveUpMs = 48 * 60 * kMinuteMs;

// The wait after the `failures`-th failed attempt (1 for the first); a
// count below 1 is taken as 1.
std::int64_t SendRetryDelayMs(std::int32_t failures);

}  // namespace orv
