/*
 * Builds tickets from the UTC time and a number drawn from a generator that the counter seeds anew
 * on each call.
 */
#include "ui/VerificationTicket.h"

#include <cstdio>
#include <random>

#include "platform/Clock.h"

namespace orv {

namespace {
constexpr int kCounterLimit = 10000;
int ticketCounter = 0;
}  // namespace

std::string FormatTicket(const SystemTime& utc, int randomPart) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d%03d", utc.year, utc.month, utc.day,
                utc.hour, utc.minute, utc.second, randomPart % kCounterLimit);
  return text;
}

std::string MakeTicket() {
  ++ticketCounter;
  // The counter runs from 1 to 10000, and 10001 wraps to 1, so the seed is never 0.
  if (ticketCounter > kCounterLimit) ticketCounter %= kCounterLimit;
  std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(ticketCounter));
  const int randomPart = static_cast<int>(generator() % kCounterLimit);
  return FormatTicket(Clock().UtcSystemNow(), randomPart);
}

}  // namespace orv
