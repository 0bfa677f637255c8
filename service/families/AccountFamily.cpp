#include "service/families/AccountFamily.h"

#include <climits>
#include <string>
#include <vector>

#include "base/XmlElements.h"
#include "service/base/ServiceCodes.h"
#include "service/families/HandlerOutcome.h"
#include "service/families/Keywords.h"
#include "service/families/Payload.h"
#include "service/families/Providers.h"

namespace orv::service {
namespace {

using tinyxml2::XMLElement;

constexpr int kMaxPort = 65535;

void SetText(XMLElement* element, const char* name, const std::string& value) {
  element->SetAttribute(name, value.c_str());
}

// Writes every value the client keeps of an account, its password too: the
// client holds the account as the service does.
void WriteAccount(XMLElement* element, const MailboxAccount& account) {
  SetText(element, "identity", std::to_string(account.id));
  SetText(element, "name", account.name);
  SetText(element, "displayname", account.displayName);
  SetText(element, "address", account.address);
  SetText(element, "login", account.login);
  SetText(element, "password", account.password);
  element->SetAttribute("default", account.isDefault ? 1 : 0);
  element->SetAttribute("mailboxtype", account.mailboxType);
  element->SetAttribute("mailboxid", account.mailboxId);
  SetText(element, "receive", account.receive);
  element->SetAttribute("rport", account.receivePort);
  element->SetAttribute("rssl", account.receiveSsl ? 1 : 0);
  SetText(element, "send", account.send);
  element->SetAttribute("sport", account.sendPort);
  element->SetAttribute("sssl", account.sendSsl ? 1 : 0);
  element->SetAttribute("type", account.protocol);
  element->SetAttribute("status", account.status);
}

// Takes the values the element carries into `account`; absent ones stay.
// An empty password keeps the stored one. With `why` set: 400 for a value
// that is not a number or flag where one belongs, 412 for a public mailbox
// the service does not know.
Result ReadAccount(const XMLElement* element, MailboxAccount& account, std::string& why) {
  ReadOptionalText(element, "name", account.name);
  ReadOptionalText(element, "displayname", account.displayName);
  ReadOptionalText(element, "login", account.login);
  std::string password;
  if (ReadOptionalText(element, "password", password) && !password.empty()) {
    account.password = std::move(password);
  }
  if (ReadFlagAttribute(element, "default", account.isDefault) == AttributeRead::kInvalid ||
      ReadNumberAttribute(element, "mailboxtype", INT_MIN, INT_MAX, account.mailboxType) ==
          AttributeRead::kInvalid) {
    why = "default or mailboxtype is not a number";
    return kErrorBadRequest;
  }
  if (account.mailboxType == kPublicMailbox) {
    if (ReadNumberAttribute(element, "mailboxid", 0, INT_MAX, account.mailboxId) ==
        AttributeRead::kInvalid) {
      why = "mailboxid is not a number";
      return kErrorBadRequest;
    }
    const MailProvider* provider = FindProvider(account.mailboxId);
    if (provider == nullptr) {
      why = "no public mailbox " + std::to_string(account.mailboxId);
      return kErrorNoSuchEntry;
    }
    UseProviderServers(*provider, account);
    return S_OK;
  }
  ReadOptionalText(element, "receive", account.receive);
  ReadOptionalText(element, "send", account.send);
  if (ReadNumberAttribute(element, "rport", 0, kMaxPort, account.receivePort) ==
          AttributeRead::kInvalid ||
      ReadNumberAttribute(element, "sport", 0, kMaxPort, account.sendPort) ==
          AttributeRead::kInvalid ||
      ReadFlagAttribute(element, "rssl", account.receiveSsl) == AttributeRead::kInvalid ||
      ReadFlagAttribute(element, "sssl", account.sendSsl) == AttributeRead::kInvalid ||
      ReadNumberAttribute(element, "type", INT_MIN, INT_MAX, account.protocol) ==
          AttributeRead::kInvalid) {
    why = "a port, SSL flag or the type is not a number";
    return kErrorBadRequest;
  }
  return S_OK;
}

// The account the request names by its identity, when it may change.
Result FindChangeable(ServiceContext& context, const MxmlCall& call, const std::string& identity,
                      MailboxAccount& account) {
  std::int64_t id = 0;
  if (!ParseIdentity(identity, id)) {
    return Refuse(context, call, call.user, "no account '" + Excerpt(identity) + "'",
                  kErrorNoSuchEntry);
  }
  const Result found = context.store.accounts().Find(call.user, id, account);
  if (found == kErrorNoSuchEntry) {
    return Refuse(context, call, call.user, "no account " + identity, found);
  }
  if (found != S_OK) return found;
  if (account.status == kAccountPending) {
    return Refuse(context, call, call.user, "account " + identity + " is being set up",
                  E_ACCOUNT_STATE);
  }
  return S_OK;
}

// Checks and stores a new or changed account, then announces the change.
Result SaveAccount(ServiceContext& context, const MxmlCall& call, MailboxAccount& account,
                   bool created) {
  const std::string problem = AccountProblem(account);
  if (!problem.empty()) return Refuse(context, call, call.user, problem, kErrorBadRequest);
  Result stored = S_OK;
  if (created) {
    SyncSettings settings;
    stored = context.store.syncSettings().Get(call.user, settings);
    if (stored == S_OK)
      stored = context.store.accounts().Add(call.user, account, settings.accountlimit,
                                            AddressClaim::kByUser);
    if (stored == kErrorOverLimit) {
      return Refuse(context, call, call.user,
                    "the account limit of " + std::to_string(settings.accountlimit) + " is reached",
                    stored);
    }
    if (stored == E_ENTRY_EXISTS) {
      return Refuse(context, call, call.user,
                    "an account has the address already, or it is another user's", stored);
    }
  } else {
    stored = context.store.accounts().Replace(call.user, account);
  }
  if (stored != S_OK) return stored;
  context.log.Info(CallName(call) + " " + call.user + ": account " + std::to_string(account.id) +
                   (created ? " added" : " changed") +
                   (account.owned ? "" : ", its address not proven yet"));
  Announce(context, call.user, kAccountKeyword);
  return S_OK;
}

}  // namespace

Result HandleFetchAccount(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::vector<MailboxAccount> accounts;
  const Result listed = context.store.accounts().List(call.user, accounts);
  if (listed != S_OK) return listed;
  for (const MailboxAccount& account : accounts) WriteAccount(reply.AddElement("account"), account);
  return S_OK;
}

Result HandleCreateAccount(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  const XMLElement* element = call.payload->FirstChildElement("account");
  if (element == nullptr || element->Attribute("address") == nullptr) {
    return Breach(context, call, "account address");
  }
  MailboxAccount account;
  account.address = AttributeText(element, "address");
  std::string why;
  const Result read = ReadAccount(element, account, why);
  if (read != S_OK) return Refuse(context, call, call.user, why, read);
  return SaveAccount(context, call, account, true);
}

Result HandleUpdateAccount(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  const XMLElement* element = call.payload->FirstChildElement("account");
  if (element == nullptr || element->Attribute("identity") == nullptr) {
    return Breach(context, call, "account identity");
  }
  MailboxAccount account;
  const Result found = FindChangeable(context, call, AttributeText(element, "identity"), account);
  if (found != S_OK) return found;
  std::string why;
  const Result read = ReadAccount(element, account, why);
  if (read != S_OK) return Refuse(context, call, call.user, why, read);
  return SaveAccount(context, call, account, false);
}

Result HandleDeleteAccount(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  std::string identity;
  if (!ReadChildAttribute(call.payload, "identity", "value", identity)) {
    return Breach(context, call, "identity value");
  }
  MailboxAccount account;
  const Result found = FindChangeable(context, call, identity, account);
  if (found != S_OK) return found;
  const Result removed = context.store.accounts().Remove(call.user, account.id);
  if (removed != S_OK) return removed;
  context.log.Info(CallName(call) + " " + call.user + ": account " + identity + " removed");
  Announce(context, call.user, kAccountKeyword);
  return S_OK;
}

Result HandleFetchAccountStatus(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::vector<MailboxAccount> accounts;
  const Result listed = context.store.accounts().List(call.user, accounts);
  if (listed != S_OK) return listed;
  for (const MailboxAccount& account : accounts) {
    XMLElement* element = reply.AddElement("account");
    SetText(element, "identity", std::to_string(account.id));
    element->SetAttribute("status", account.status);
  }
  return S_OK;
}

Result HandleFetchMailConfig(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::string address;
  if (!ReadChildAttribute(call.payload, "address", "value", address)) {
    return Breach(context, call, "address value");
  }
  if (!ValidMailAddress(address)) {
    return Refuse(context, call, call.user, "not a mail address", kErrorBadRequest);
  }
  const MailProvider* provider = FindProviderForAddress(address);
  if (provider == nullptr) {
    return Refuse(context, call, call.user, "no settings known for " + DomainOf(address),
                  kErrorNoSuchEntry);
  }
  XMLElement* element = reply.AddElement("mailconfig");
  element->SetAttribute("receive", provider->receive.c_str());
  element->SetAttribute("rport", provider->receivePort);
  element->SetAttribute("rssl", provider->receiveSsl ? 1 : 0);
  element->SetAttribute("send", provider->send.c_str());
  element->SetAttribute("sport", provider->sendPort);
  element->SetAttribute("sssl", provider->sendSsl ? 1 : 0);
  element->SetAttribute("type", provider->protocol);
  return S_OK;
}

Result HandleFetchMailBox(ServiceContext&, const MxmlCall&, MxmlReply& reply) {
  for (const MailProvider& provider : MailProviders()) {
    XMLElement* element = reply.AddElement("mailbox");
    element->SetAttribute("identity", provider.id);
    element->SetAttribute("domain", provider.domain.c_str());
  }
  return S_OK;
}

}  // namespace orv::service
