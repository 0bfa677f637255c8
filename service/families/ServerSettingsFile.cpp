/*
 * Turns the text of a provider file into a list, line by line and word by word. It is all or
 * nothing: the first wrong line ends the parse, and the caller's list is assigned only after the
 * last line has passed.
 */
#include "service/families/ServerSettingsFile.h"

#include <set>
#include <sstream>

namespace orv::service {
namespace {

// Takes the next three words and leaves the stream behind them, so a second call on the same
// stream reads the next server.
bool ReadServer(std::istringstream& words, std::string& host, int& port, bool& ssl) {
  std::string security;
  if (!(words >> host >> port >> security) || !ValidHostName(host)) return false;
  if (port < 1 || port > 65535 || (security != "ssl" && security != "plain")) return false;
  ssl = security == "ssl";
  return true;
}

bool ReadProvider(const std::string& line, MailProvider& provider) {
  std::istringstream words(line);
  std::string protocol;
  std::string rest;
  if (!(words >> provider.id >> provider.domain >> protocol)) return false;
  if (provider.id < 1 || provider.id > 9999 || !ValidHostName(provider.domain) ||
      provider.domain.find('.') == std::string::npos || (protocol != "imap" && protocol != "pop3"))
    return false;
  provider.protocol = protocol == "imap" ? kImap : kPop3;
  // The receiving server stands first in the line, so these calls must keep their order. A word
  // left over after the sending server makes the line wrong.
  return ReadServer(words, provider.receive, provider.receivePort, provider.receiveSsl) &&
         ReadServer(words, provider.send, provider.sendPort, provider.sendSsl) && !(words >> rest);
}

}  // namespace

bool ParseServerSettings(std::string_view text, std::vector<MailProvider>& out,
                         std::string& error) {
  std::vector<MailProvider> providers;
  std::set<int> ids;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Without a "#", find gives npos and the whole line stays. Skipped lines still count, so the
    // number in an error matches the file.
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    MailProvider provider;
    if (!ReadProvider(line, provider) || !ids.insert(provider.id).second) {
      error = "line " + std::to_string(number) + " is not a provider (or its ID is taken)";
      return false;
    }
    // FindProviderForAddress compares domains exactly and relies on this lower case.
    for (char& c : provider.domain)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    providers.push_back(std::move(provider));
  }
  out = std::move(providers);
  return true;
}

}  // namespace orv::service
