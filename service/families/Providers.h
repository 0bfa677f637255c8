// The mail providers the service knows: the public mailboxes a user can add
// by the provider's identity alone, and the server settings it proposes for
// an address at one of their domains.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/ResultCodes.h"
#include "service/store/MailboxAccount.h"

namespace orv::service {

struct MailProvider {
  int id = 0;
  std::string domain;
  std::string receive;
  int receivePort = 0;
  bool receiveSsl = false;
  std::string send;
  int sendPort = 0;
  bool sendSsl = false;
  int protocol = kPop3;
};

// The providers of DATA/servers.conf once UseServerSettings found it, else
// the examples the service ships (service/servers.conf).
std::span<const MailProvider> MailProviders();
// Reads DATA/servers.conf when it exists. Call before any thread reads the
// providers (serve and the commands do so at their start). E_FAIL with
// `error` set when the file cannot be read or holds a wrong line; the
// providers are then unchanged.
Result UseServerSettings(const std::string& dataDir, std::string& error);
// Null when no provider has the id, or the address's domain.
const MailProvider* FindProvider(int id);
const MailProvider* FindProviderForAddress(std::string_view address);
// Gives the account the provider's servers.
void UseProviderServers(const MailProvider& provider, MailboxAccount& account);

}  // namespace orv::service
