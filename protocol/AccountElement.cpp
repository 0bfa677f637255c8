/*
 * Maps a MailAccount to the attributes of an XML element and back. A request names the account by
 * address when creating it and by identity otherwise, and carries server settings only when the
 * mailbox is not public. Reading looks for all fields whatever the mailbox type, and takes in a
 * status that is never written.
 */
#include "protocol/AccountElement.h"

#include "base/XmlElements.h"
#include "protocol/ResponseReading.h"

namespace orv {
namespace {

constexpr std::int32_t kPublicMailbox = 1;

void SetText(tinyxml2::XMLElement& element, const char* name, const std::string& value) {
  element.SetAttribute(name, value.c_str());
}

void SetFlag(tinyxml2::XMLElement& element, const char* name, bool value) {
  // The conditional yields an int, so the attribute reads 1 or 0; tinyxml2 would write a bool as
  // true or false.
  element.SetAttribute(name, value ? 1 : 0);
}

}  // namespace

void WriteAccountAttributes(tinyxml2::XMLElement& element, const MailAccount& account,
                            AccountRequest kind) {
  // Requests of another kind leave the address out, so a changed address in `account` does not
  // reach the service through them.
  if (kind == AccountRequest::kCreate) {
    SetText(element, "address", account.address);
  } else {
    SetText(element, "identity", account.identity);
  }
  SetText(element, "name", account.name);
  SetText(element, "displayname", account.displayName);
  SetText(element, "login", account.login);
  // The service needs the password in clear to collect the mail; it travels
  // only in this request and is never logged.
  SetText(element, "password", account.password);
  SetFlag(element, "default", account.isDefault);
  element.SetAttribute("mailboxtype", account.mailboxType);
  // The early return also leaves out `type` and the ports, even if the account holds values for
  // them.
  if (account.mailboxType == kPublicMailbox) {
    element.SetAttribute("mailboxid", account.mailboxId);
    return;
  }
  SetText(element, "receive", account.receiveServer);
  element.SetAttribute("rport", account.receivePort);
  SetFlag(element, "rssl", account.receiveSsl);
  SetText(element, "send", account.sendServer);
  element.SetAttribute("sport", account.sendPort);
  SetFlag(element, "sssl", account.sendSsl);
  element.SetAttribute("type", account.type);
}

MailAccount ReadAccount(const tinyxml2::XMLElement& element) {
  MailAccount account;
  account.identity = AttributeText(&element, "identity");
  account.name = AttributeText(&element, "name");
  account.displayName = AttributeText(&element, "displayname");
  account.address = AttributeText(&element, "address");
  account.login = AttributeText(&element, "login");
  account.password = AttributeText(&element, "password");
  account.isDefault = AttributeFlag(&element, "default");
  // Set before the optional read, so the mailbox counts as public unless that call changes the
  // field.
  account.mailboxType = kPublicMailbox;
  ReadOptionalNumber(&element, "mailboxtype", account.mailboxType);
  account.mailboxId = AttributeNumber(&element, "mailboxid");
  account.receiveServer = AttributeText(&element, "receive");
  account.receivePort = AttributeNumber(&element, "rport");
  account.receiveSsl = AttributeFlag(&element, "rssl");
  account.sendServer = AttributeText(&element, "send");
  account.sendPort = AttributeNumber(&element, "sport");
  account.sendSsl = AttributeFlag(&element, "sssl");
  account.type = AttributeNumber(&element, "type");
  account.status = AttributeNumber(&element, "status");
  return account;
}

}  // namespace orv
