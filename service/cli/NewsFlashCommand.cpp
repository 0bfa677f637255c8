#include "service/cli/NewsFlashCommand.h"

#include <ostream>

#include "service/cli/CommandSupport.h"
#include "service/families/Keywords.h"

namespace orv::service {
namespace {

constexpr const char* kHelp = R"(Usage: orvantide-service newsflash show USER --data DIR
       orvantide-service newsflash set USER KEY=VALUE... --data DIR

USER's news flash. Keys: weather (0|1) the weather report, city the report's
city by its telephone area code (1 to 8 digits, 010 is Beijing), news (0|1)
the hot news.
)";

bool Flag(const std::string& value, bool& target) {
  if (value != "0" && value != "1") return false;
  target = value == "1";
  return true;
}

// Applies the KEY=VALUE words; false with `error` set.
bool Apply(const ParsedArgs& args, NewsFlashChoice& choice, std::string& error) {
  for (std::size_t i = 2; i < args.positional.size(); ++i) {
    std::string key;
    std::string value;
    if (!SplitAssignment(args.positional[i], key, value)) {
      error = "'" + ShortText(args.positional[i]) + "' is not KEY=VALUE";
      return false;
    }
    const bool taken = key == "weather" ? Flag(value, choice.weather)
                       : key == "news"  ? Flag(value, choice.news)
                       : key == "city"  ? ValidCityCode(value) && (choice.city = value, true)
                                        : false;
    if (!taken) {
      error = "'" + ShortText(args.positional[i]) + "': weather=0|1, city=DIGITS or news=0|1";
      return false;
    }
  }
  return true;
}

int Check(Console& console, const ParsedArgs& args) {
  const std::string verb = args.positional.empty() ? std::string() : args.positional[0];
  if (verb != "show" && verb != "set") {
    return UsageError(console, "newsflash", "expected show or set");
  }
  if (const int user = CheckUserWord(console, "newsflash", args, 1); user != kExitOk) return user;
  if (verb == "show" && args.positional.size() != 2) {
    return UsageError(console, "newsflash", "show takes USER only");
  }
  if (verb == "set" && args.positional.size() < 3) {
    return UsageError(console, "newsflash", "set needs KEY=VALUE");
  }
  NewsFlashChoice ignored;
  std::string error;
  return Apply(args, ignored, error) ? kExitOk : UsageError(console, "newsflash", error);
}

int Run(Console& console, Store& store, const ParsedArgs& args) {
  const std::string& user = args.positional[1];
  if (const int known = RequireUser(console, store, user); known != kExitOk) return known;
  NewsFlashChoice choice;
  if (store.newsFlash().Get(user, choice) != S_OK) {
    return Failure(console, "cannot read the news flash of '" + user + "'");
  }
  if (args.positional[0] == "show") {
    console.out << "weather=" << (choice.weather ? 1 : 0) << "\ncity=" << choice.city
                << "\nnews=" << (choice.news ? 1 : 0) << "\n";
    return kExitOk;
  }
  std::string error;
  Apply(args, choice, error);
  if (store.newsFlash().Put(user, choice) != S_OK) {
    return Failure(console, "cannot store the news flash of '" + user + "'");
  }
  console.out << "news flash of " << user << " changed\n";
  return Announce(console, store, user, kNewsFlashKeyword);
}

}  // namespace

int RunNewsFlash(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"newsflash", kHelp, {}, &Check, &Run});
}

}  // namespace orv::service
