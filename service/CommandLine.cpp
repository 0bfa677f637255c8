/*
 * Sorts a command line into valued options, flags and positional arguments against a table of
 * known options, and turns texts into bounded numbers. ParseArgs walks the arguments once and
 * hands long options to TakeOption, which shares its index and may move it past a value. The
 * number parsers accept a text only as a whole and leave their output untouched when they refuse
 * it.
 */
#include "service/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace orv::service {
namespace {

// The result points into specs, so it is valid only while that vector is unchanged.
const OptionSpec* FindSpec(const std::vector<OptionSpec>& specs, std::string_view name) {
  for (const OptionSpec& option : specs) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

bool TakeOption(const std::vector<std::string>& args, std::size_t& i,
                const std::vector<OptionSpec>& specs, ParsedArgs& out, std::string& error) {
  std::string name = args[i].substr(2);
  std::string value;
  // The split is at the first '=': "--path=a=b" gives "path" and "a=b". "--path=" has an inline
  // value that is empty, so the next argument is not taken.
  const std::size_t equals = name.find('=');
  const bool inlineValue = equals != std::string::npos;
  if (inlineValue) {
    value = name.substr(equals + 1);
    name.resize(equals);
  }
  const OptionSpec* option = FindSpec(specs, name);
  if (option == nullptr) {
    error = "unknown option '--" + name + "'";
    return false;
  }
  if (out.values.count(name) != 0 || out.flags.count(name) != 0) {
    error = "option '--" + name + "' given twice";
    return false;
  }
  if (!option->takesValue) {
    if (inlineValue) {
      error = "option '--" + name + "' takes no value";
      return false;
    }
    out.flags.insert(name);
    return true;
  }
  if (!inlineValue) {
    if (i + 1 >= args.size()) {
      error = "option '--" + name + "' needs a value";
      return false;
    }
    // Advancing i keeps ParseArgs from seeing the value again. The next argument is taken whatever
    // it looks like, even with leading dashes.
    value = args[++i];
  }
  out.values[name] = value;
  return true;
}

}  // namespace

const std::string* ParsedArgs::Value(const std::string& name) const {
  const auto found = values.find(name);
  return found == values.end() ? nullptr : &found->second;
}

bool ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs,
               ParsedArgs& out, std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are too short to be options and count as positional, as
    // does everything after "--".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      out.positional.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      out.help = true;
    } else if (arg.rfind("--", 0) == 0) {
      if (!TakeOption(args, i, specs, out, error)) return false;
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  return true;
}

bool ParseSeconds(const std::string& text, double maxSeconds, std::int64_t& ms) {
  double seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The end check refuses trailing text such as "5s". The finite check is needed because
  // from_chars also reads "inf" and "nan".
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(seconds) || seconds <= 0 || seconds > maxSeconds) {
    return false;
  }
  // 1.5 becomes 1500. 0.0001 would round to 0, so it is raised to 1 and an accepted time is never
  // zero.
  ms = std::max<std::int64_t>(1, std::llround(seconds * 1000));
  return true;
}

bool ParseCount(const std::string& text, std::uint64_t min, std::uint64_t max,
                std::uint64_t& value) {
  std::uint64_t parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // For an unsigned type from_chars takes no minus sign, so "-1" fails here; a number too large
  // for 64 bits shows up in ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || parsed < min ||
      parsed > max) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace orv::service
