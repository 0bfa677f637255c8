/*
 * Runs CLI11 over the words and copies the outcome into ParsedArgs, so that the commands handle no
 * CLI11 types. ParseArgs sets the parser up to let unknown, repeated and valueless options
 * through, and CheckParsed then refuses them with the service's own messages. ParseSeconds and
 * ParseCount turn option text into bounded numbers and leave their output untouched on failure.
 */
#include "service/cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/Decimal.h"

namespace orv::service {
namespace {

// What CLI11 leaves to us: unknown options, options given twice or
// without their value.
bool CheckParsed(const CLI::App& app, const std::vector<OptionSpec>& specs,
                 const std::map<std::string, std::vector<std::string>>& given, std::string& error) {
  for (const std::string& extra : app.remaining()) {
    if (extra == "--") continue;
    // Cuts off an attached value: `--colour=red` is reported as `--colour`.
    error = "unknown option '" + extra.substr(0, extra.find('=')) + "'";
    return false;
  }
  for (const OptionSpec& option : specs) {
    const std::string name(option.name);
    const std::size_t count = app.get_option("--" + name)->count();
    if (count > 1) {
      error = "option '--" + name + "' given twice";
      return false;
    }
    // An option at the end of the line (or "--data=") comes with an empty value.
    if (option.takesValue && count == 1 &&
        (given.at(name).empty() || given.at(name).front().empty())) {
      error = "option '--" + name + "' needs a value";
      return false;
    }
  }
  return true;
}

// The flag that was given a value ("--must=1"), which CLI11 refuses.
std::string FlagWithValue(const std::vector<std::string>& args,
                          const std::vector<OptionSpec>& specs) {
  // Searches the raw words for the culprit: `--must=1` starts with "--must=" and gives "--must".
  // The final "--" answers when no listed flag matches.
  for (const OptionSpec& option : specs) {
    const std::string prefix = "--" + std::string(option.name) + "=";
    for (const std::string& arg : args) {
      if (!option.takesValue && arg.rfind(prefix, 0) == 0)
        return prefix.substr(0, prefix.size() - 1);
    }
  }
  return "--";
}

}  // namespace

const std::string* ParsedArgs::Value(const std::string& name) const {
  // The pointer leads into `values`, so it lives no longer than the ParsedArgs.
  const auto found = values.find(name);
  return found == values.end() ? nullptr : &found->second;
}

bool ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
               ParsedArgs& out, std::string& error) {
  CLI::App app;
  app.set_help_flag();  // --help only sets `help`; the command prints its own text
  app.allow_extras();   // unknown options are named by CheckParsed
  // CLI11 keeps references to these vectors and fills them while parsing. A std::map does not move
  // its elements on insertion, so earlier references stay valid as names are added.
  std::map<std::string, std::vector<std::string>> given;
  for (const OptionSpec& option : specs) {
    const std::string name(option.name);
    if (option.takesValue) {
      // With no extra arguments allowed, the option takes one word at most: `--data DIR ann`
      // leaves "ann" as a positional word.
      app.add_option("--" + name, given[name])
          ->expected(0, 1)
          ->allow_extra_args(false)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    } else {
      app.add_flag("--" + name)->disable_flag_override();
    }
  }
  const CLI::Option* help = app.add_flag("-h,--help");
  app.add_option("words", out.positional);
  try {
    // This overload of parse expects the words in reverse order.
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));
  } catch (const CLI::ArgumentMismatch&) {
    // ArgumentMismatch derives from ParseError, so its handler must stand first.
    error = "option '" + FlagWithValue(args, specs) + "' takes no value";
    return false;
  } catch (const CLI::ParseError& failure) {
    error = failure.what();
    return false;
  }
  if (!CheckParsed(app, specs, given, error)) return false;
  out.help = help->count() > 0;
  for (const OptionSpec& option : specs) {
    const std::string name(option.name);
    if (!app.get_option("--" + name)->count()) continue;
    if (option.takesValue) {
      // CheckParsed has made sure of exactly one value, and that it is not empty.
      out.values[name] = given[name].front();
    } else {
      out.flags.insert(name);
    }
  }
  return true;
}

bool ParseSeconds(const std::string& text, double maxSeconds, std::int64_t& ms) {
  double seconds = 0;
  // The number must fill the text, so "5s" fails. from_chars also reads "inf" and "nan", and NaN
  // would slip past both range comparisons without isfinite.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(seconds) || seconds <= 0 || seconds > maxSeconds) {
    return false;
  }
  // 0.2 gives 200. 0.0001 would round to 0, so it is raised to 1 to keep the result positive.
  ms = std::max<std::int64_t>(1, std::llround(seconds * 1000));
  return true;
}

bool ParseCount(const std::string& text, std::uint64_t min, std::uint64_t max,
                std::uint64_t& value) {
  std::uint64_t parsed = 0;
  if (!ParseWholeDecimal(text, parsed) || parsed < min || parsed > max) return false;
  value = parsed;
  return true;
}

}  // namespace orv::service
