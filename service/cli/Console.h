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
// Opens the store of the required --data option.
int OpenStore(Console& console, std::string_view command, const ParsedArgs& args,
              std::unique_ptr<Store>& store);

}  // namespace orv::service
