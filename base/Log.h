// The diagnostic log "log.txt". One line per entry: "ERR: ", the local time
// as "hh:mm:ss: ", the text, CR LF. The lines go to the process's log sink
// (platform/LogSink.h): log.txt in the program directory unless the
// service or a test installed one of its own. Logging never fails the
// caller: every failure drops the entry silently.
#pragma once

#include <string_view>

namespace orv {

void logText(std::string_view text);
// The text immediately followed by the number in signed decimal.
void logNumber(std::string_view text, long long number);
// The first text immediately followed by the second.
void logPair(std::string_view text, std::string_view text2);

}  // namespace orv
