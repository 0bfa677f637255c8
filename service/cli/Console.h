// Where a command reads and writes, its exit codes, and the common shapes
// of its error messages.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "service/cli/CommandLine.h"
#include "service/store/Store.h"

namespace orv::service {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the command could not do its work
constexpr int kExitUsage = 2;    // the command line was wrong

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool interactive;  // `in` is a terminal: passwords are asked for without echo
};

// "orvantide-service COMMAND: MESSAGE" and a pointer to --help; kExitUsage.
int UsageError(Console& console, std::string_view command, const std::string& message);
// "orvantide-service: MESSAGE"; kExitFailure.
int Failure(Console& console, const std::string& message);
// Empty when the data folder `dir` exists; else the message that says so
// and names the commands that create it.
std::string MissingDataFolder(const std::string& dir);
// Opens the store of the required --data option. Only a command that
// creates data (`createsData`) makes a folder that does not exist; any
// other fails with MissingDataFolder's message, so that a mistyped folder
// never turns into an empty database.
int OpenStore(Console& console, std::string_view command, const ParsedArgs& args,
              std::unique_ptr<Store>& store, bool createsData = false);

}  // namespace orv::service
