// What orvantide-sendmail does: find the client's mail account by the same
// rules as the client (program directory, site.xml, mail directory), read
// and prepare the message, and store it in the account's Outbox.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orv {

// Runs with `arguments` (without the program name), the message on the
// descriptor `input`, and messages for the user on `errors` (one line,
// "orvantide-sendmail: ..."). Returns the exit code: 0 once the message is
// on disk for good; 64 for a bad command line, 65 for a message that cannot
// be taken, 75 when it cannot be stored now (no client account, disk
// full). Nothing half-written is left behind.
int RunSendmail(const std::vector<std::string>& arguments, int input, std::ostream& output,
                std::ostream& errors);

}  // namespace orv
