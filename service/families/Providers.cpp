/*
 * Keeps one table of mail providers for the whole process and answers lookups by ID or by address
 * domain from it. The table starts as the list built into the program and is replaced whole once
 * the operator's file has parsed, so it never holds a mix of the two. Nothing here takes a lock,
 * which is why the table has to be settled before other threads read it.
 */
#include "service/families/Providers.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "service/families/ServerSettingsFile.h"
#include "service/store/Store.h"

namespace orv::service {
namespace {

constexpr const char* kShipped =
#include "ShippedServers.inc"
    ;

std::vector<MailProvider> Shipped() {
  std::vector<MailProvider> shipped;
  std::string error;
  // The shipped file is read by the tests; a wrong one would give no providers.
  static_cast<void>(ParseServerSettings(kShipped, shipped, error));
  return shipped;
}

std::vector<MailProvider>& Table() {
  static std::vector<MailProvider> table = Shipped();
  return table;
}

}  // namespace

std::span<const MailProvider> MailProviders() { return Table(); }

Result UseServerSettings(const std::string& dataDir, std::string& error) {
  const std::string path = WithSlash(dataDir) + "servers.conf";
  // Without a file of the operator's, the shipped examples.
  if (::access(path.c_str(), F_OK) != 0) {
    Table() = Shipped();
    return S_OK;
  }
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<MailProvider> providers;
  if (file.bad() || !ParseServerSettings(text.str(), providers, error)) {
    error = path + ": " + (error.empty() ? "cannot be read" : error);
    return E_FAIL;
  }
  // The table changes only after the whole text has parsed. Spans and pointers handed out earlier
  // refer to the old list and must not be used after this.
  Table() = std::move(providers);
  return S_OK;
}

const MailProvider* FindProvider(int id) {
  for (const MailProvider& provider : Table()) {
    if (provider.id == id) return &provider;
  }
  return nullptr;
}

const MailProvider* FindProviderForAddress(std::string_view address) {
  const std::string domain = DomainOf(address);
  // The comparison is exact, against domains the parser has put in lower case. When two lines
  // share a domain, the earlier one wins.
  for (const MailProvider& provider : Table()) {
    if (domain == provider.domain) return &provider;
  }
  return nullptr;
}

void UseProviderServers(const MailProvider& provider, MailboxAccount& account) {
  account.receive = provider.receive;
  account.receivePort = provider.receivePort;
  account.receiveSsl = provider.receiveSsl;
  account.send = provider.send;
  account.sendPort = provider.sendPort;
  account.sendSsl = provider.sendSsl;
  account.protocol = provider.protocol;
}

}  // namespace orv::service
