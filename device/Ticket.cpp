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

std::string MakeTicket() {
  const SystemTime now = Clock().UtcSystemNow();
  int number = 0;
  {
    std::lock_guard<std::mutex> guard(g_ticketMutex);
    if (++g_ticketCounter > kCounterWrap) g_ticketCounter %= kCounterWrap;
    std::srand(static_cast<unsigned>(g_ticketCounter));
    number = std::rand() % kCounterWrap;
  }
  char text[64];
  std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d%03d", now.year, now.month, now.day,
                now.hour, now.minute, now.second, number);
  return text;
}

}  // namespace orv
