// The start of a client program, the one with a window and the one
// without: the stop signals blocked before any thread starts, the log in
// the program directory, the single-instance check, then the program's own
// run; the log and the lock are given back when the run returns.
#pragma once

#include <functional>
#include <string>

namespace orv {

// One line for the user (no line end).
using ProgramSay = std::function<void(const std::string& line)>;

// Runs `run` as the only copy of the client for this user, logging into
// log.txt in `programDirectory` (ends in "/"). Returns what `run` returns;
// -1 when another copy runs (it was asked to show itself); 1 when the lock
// cannot be taken. `say` tells the last two.
int RunAsOnlyCopy(const std::string& programDirectory, const ProgramSay& say,
                  const std::function<int()>& run);

}  // namespace orv
