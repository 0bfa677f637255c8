/*
 * Each entry is put together as one string and reaches the sink in a single call; the public
 * functions differ only in the tail they add to the text.
 */
#include "base/Log.h"

#include <cstdio>
#include <string>

#include "platform/Clock.h"
#include "platform/LogSink.h"

namespace orv {
namespace {

std::string TimeStamp() {
  const SystemTime now = Clock().LocalNow();
  char stamp[16];
  // Remainders of 100 keep the fields to two digits, so the stamp fits its 16 bytes.
  std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d: ", now.hour % 100, now.minute % 100,
                now.second % 100);
  return stamp;
}

void AppendEntry(std::string_view text, std::string_view tail) {
  std::string line;
  line.reserve(16 + text.size() + tail.size());
  line.append("ERR: ").append(TimeStamp()).append(text).append(tail).append("\r\n");
  AppendLogLine(line);
}

}  // namespace

void logText(std::string_view text) { AppendEntry(text, {}); }

void logNumber(std::string_view text, long long number) {
  AppendEntry(text, std::to_string(number));
}

void logPair(std::string_view text, std::string_view text2) { AppendEntry(text, text2); }

}  // namespace orv
