/*
 * Makes a ticket in two steps: the time is read before the lock is taken, and the number is drawn
 * under it.
 */
#include "device/Ticket.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/Clock.h"

namespace orv {
namespace {

constexpr int kCounterWrap = 10000;

std::mutex g_ticketMutex;
int g_ticketCounter = 0;  // guarded by g_ticketMutex, as is the generator

}  // namespace

std::string FormatTicket(const SystemTime& utc, int number) {
  char text[64];
  std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d%03d", utc.year, utc.month, utc.day,
                utc.hour, utc.minute, utc.second, number);
  return text;
}

std::string MakeTicket() {
  const SystemTime now = Clock().UtcSystemNow();
  int number = 0;
  {
    std::lock_guard<std::mutex> guard(g_ticketMutex);
    // The counter runs from 1 to 10000; the next increment gives 10001 % 10000 = 1, so the seed is
    // never 0.
    if (++g_ticketCounter > kCounterWrap) g_ticketCounter %= kCounterWrap;
    std::srand(static_cast<unsigned>(g_ticketCounter));
    number = std::rand() % kCounterWrap;
  }
  return FormatTicket(now, number);
}

}  // namespace orv
