// Handing a message to the local mail system through a sendmail-compatible
// program (`serve --sendmail PATH`). The program is run directly, never
// through a shell: its arguments are "-i", "-f SENDER", "--" and the
// recipients, so no address can become an option or a command; the
// message goes to its standard input.
#pragma once

#include <string>
#include <vector>

#include "platform/ResultCodes.h"

namespace orv::service {

// S_OK when the program took the message (exit status 0); otherwise E_FAIL
// with `failure` telling why (could not start, status N, signal N).
Result RunSendmail(const std::string& path, const std::string& sender,
                   const std::vector<std::string>& recipients, const std::string& message,
                   std::string& failure);

}  // namespace orv::service
