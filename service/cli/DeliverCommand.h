// `orvantide-service deliver NAME [--rss] --data DIR`: the mail-delivery-
// agent interface. Reads one message on standard input, stores it for the
// user and wakes the user's push tunnels with the keyword for new mail.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

// The exit codes a mail server understands (sysexits.h): 0 stored; 65 not a
// message, or larger than the limit; 67 no such user; 75 the database is
// busy or the disk full (the server tries again later); 2 a wrong command
// line.
int RunDeliver(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
