// Splitting a command line into positional words, options with a value
// ("--data DIR" or "--data=DIR") and flags ("--must"), against the options
// a command accepts. CLI11 does the splitting; this keeps the commands'
// view of the result and the service's own error messages.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orv::service {

struct OptionSpec {
  std::string_view name;  // without the leading "--"
  bool takesValue;
};

struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  bool help = false;  // "--help" or "-h"

  const std::string* Value(const std::string& name) const;
  bool Flag(const std::string& name) const { return flags.count(name) != 0; }
};

// False with `error` set for an option the command does not accept, a
// missing value or an option given twice.
[[nodiscard]] bool ParseArgs(const std::vector<std::string>& args,
                             const std::vector<OptionSpec>& specs, ParsedArgs& out,
                             std::string& error);

// Reads a number of seconds ("60", "0.2") into milliseconds; it must be
// above 0 and at most `maxSeconds`.
[[nodiscard]] bool ParseSeconds(const std::string& text, double maxSeconds, std::int64_t& ms);
// Reads a whole number within [min, max].
[[nodiscard]] bool ParseCount(const std::string& text, std::uint64_t min, std::uint64_t max,
                              std::uint64_t& value);

}  // namespace orv::service
