// The diagnostic log "log.txt" in the program directory. One line per entry:
// "ERR: ", the local time as "hh:mm:ss: ", the text, CR LF. Logging never
// fails the caller: every failure drops the entry silently.
#pragma once

#include <string>
#include <string_view>

namespace orv {

void logText(std::string_view text);
// The text immediately followed by the number in signed decimal.
void logNumber(std::string_view text, long long number);
// The first text immediately followed by the second.
void logPair(std::string_view text, std::string_view text2);

// Directory (ending in "/") that receives log.txt; the program directory
// unless set. Tests give each case a directory of its own.
void SetLogDirectory(const std::string& directory);
std::string LogDirectory();

constexpr long kLogSizeLimit = 102400;

}  // namespace orv
