/*
 * Checks the values of a mailbox account and takes the domain from an address. AccountProblem
 * tests the address, the texts, the password and the status in that order, then leaves the servers
 * to ServerProblem. The first failed test decides the text returned, so an empty string means that
 * every test passed. Nothing here keeps state or takes a lock.
 */
#include "service/store/MailboxAccount.h"

#include <algorithm>
#include <cctype>

#include "service/base/Credentials.h"

namespace orv::service {
namespace {

constexpr std::size_t kMaxAddressBytes = 128;
constexpr std::size_t kMaxHostBytes = 253;
constexpr std::size_t kMaxTextBytes = 128;
constexpr std::size_t kMaxMailboxPasswordBytes = 256;

// An empty text passes, so a name, display name or login may be left empty.
bool ValidText(std::string_view text) {
  return text.size() <= kMaxTextBytes && !HasControlCharacter(text);
}

bool ValidPort(int port) { return port >= 1 && port <= 65535; }

std::string ServerProblem(const MailboxAccount& account) {
  if (!ValidHostName(account.receive)) return "the receive server is not a host name";
  if (!ValidPort(account.receivePort)) return "the receive port is not 1 to 65535";
  if (!ValidHostName(account.send)) return "the send server is not a host name";
  if (!ValidPort(account.sendPort)) return "the send port is not 1 to 65535";
  if (account.protocol != kPop3 && account.protocol != kImap) return "the type is not 1 or 2";
  return {};
}

}  // namespace

bool ValidMailAddress(std::string_view address) {
  if (address.size() > kMaxAddressBytes) return false;
  // A byte from 0x80 up fails whether char is signed or not: it is either negative or above 0x7e.
  // Spaces and line breaks fail too.
  if (!std::all_of(address.begin(), address.end(), [](char c) { return c > 0x20 && c < 0x7f; })) {
    return false;
  }
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos || at == 0 ||
      address.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view domain = address.substr(at + 1);
  const std::size_t dot = domain.find('.');
  // An empty domain, as in "ann@", has no dot, so the expression ends before back(), which must
  // not be called on an empty view. For "a.b" dot is 1 and the domain passes.
  return dot != std::string_view::npos && dot != 0 && domain.back() != '.';
}

bool ValidHostName(std::string_view host) {
  return !host.empty() && host.size() <= kMaxHostBytes &&
         std::all_of(host.begin(), host.end(), [](char c) {
           // isalnum is undefined for negative values other than EOF, hence the cast.
           return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
         });
}

std::string DomainOf(std::string_view address) {
  const std::size_t at = address.find('@');
  std::string domain(at == std::string_view::npos ? std::string_view() : address.substr(at + 1));
  for (char& c : domain) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return domain;
}

std::string AccountProblem(const MailboxAccount& account) {
  if (!ValidMailAddress(account.address)) return "the address is not a mail address";
  if (!ValidText(account.name) || !ValidText(account.displayName) || !ValidText(account.login)) {
    return "a name or the login is longer than 128 bytes or holds control characters";
  }
  if (account.password.empty() || account.password.size() > kMaxMailboxPasswordBytes ||
      HasControlCharacter(account.password)) {
    return "the password is empty, longer than 256 bytes or holds control characters";
  }
  if (account.status < 0 || account.status > kMaxAccountStatus) return "the status is not 0 to 3";
  return ServerProblem(account);
}

}  // namespace orv::service
