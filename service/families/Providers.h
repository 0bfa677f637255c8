// The mail providers the service knows: the public mailboxes a user can add
// by the provider's identity alone, and the server settings it proposes for
// an address at one of their domains.
#pragma once

#include <span>
#include <string_view>

#include "service/store/MailboxAccount.h"

namespace orv::service {

struct MailProvider {
  int id;
  const char* domain;
  const char* receive;
  int receivePort;
  bool receiveSsl;
  const char* send;
  int sendPort;
  bool sendSsl;
  int protocol;
};

std::span<const MailProvider> MailProviders();
// Null when no provider has the id, or the address's domain.
const MailProvider* FindProvider(int id);
const MailProvider* FindProviderForAddress(std::string_view address);
// Gives the account the provider's servers.
void UseProviderServers(const MailProvider& provider, MailboxAccount& account);

}  // namespace orv::service
