/*
 * Checks what was typed about a mailbox account, copies it into a MailAccount record and wraps the
 * finished record in an event for the caller to post. The Fill and Read functions work on a record
 * the caller keeps between steps, so one step can build on what an earlier one stored;
 * CreateAccount and ModifyAccount take the record by value and move it into the event. Nothing
 * here posts an event or changes the settings, which are read for the default account, the stored
 * copy and the looked-up servers. ResultMessage later turns the operation's code into the text to
 * show.
 */
#include "app/AccountEditing.h"

#include <charconv>
#include <tuple>

#include "app/MailAddressRule.h"
#include "events/Events.h"

namespace orv {

namespace {

constexpr std::int32_t kMaxPort = 65535;

// A decimal number as typed or received; anything else is 0.
std::int32_t NumberOf(std::string_view text) {
  std::int32_t number = 0;
  // from_chars skips no blanks and takes no plus sign, and `end` must reach the end of the text:
  // "110" gives 110, while "110x", " 110", an empty text and a number too large for 32 bits give
  // 0. A minus sign is read, so "-5" gives -5, which PortOf turns into 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

// A typed port: 1 to 65535; anything else is 0, which the checks refuse.
std::int32_t PortOf(std::string_view typed) {
  const std::int32_t port = NumberOf(typed);
  // Five typed characters can reach 99999, so the upper limit is needed: "65535" stays 65535,
  // "70000" becomes 0.
  return port > 0 && port <= kMaxPort ? port : 0;
}

std::string LocalPart(std::string_view address) {
  // Without an "@", find gives npos and substr keeps the whole text.
  return std::string(address.substr(0, address.find('@')));
}

std::string Domain(std::string_view address) {
  const std::size_t at = address.find('@');
  // Without this test npos + 1 would wrap to 0, and an address with no "@" would come back whole
  // as its own domain.
  return at == std::string_view::npos ? std::string() : std::string(address.substr(at + 1));
}

// What the user can change on the modify screens.
auto Changeable(const MailAccount& a) {
  // The tuple holds references, so both records must outlive the comparison in ModifyAccount. A
  // member missing here is invisible to that comparison: an edit that touches nothing else ends
  // without an event.
  return std::tie(a.displayName, a.login, a.name, a.password, a.receiveServer, a.receivePort,
                  a.receiveSsl, a.sendServer, a.sendPort, a.sendSsl);
}

AccountStep Message(AccountMessage message) { return AccountStep{message, nullptr}; }

}  // namespace

MailAccount NewAccountRecord() { return MailAccount{}; }

AccountMessage CheckAddress(std::string_view typed) {
  if (typed.empty()) return AccountMessage::kAddressEmpty;
  if (!IsValidMailAddress(typed)) return AccountMessage::kAddressWrong;
  return AccountMessage::kNone;
}

AccountMessage CheckComplete(const MailAccount& record) {
  // The first gap found is the one reported, so the order of these tests is what the user sees: a
  // record without password and login gives kPasswordEmpty.
  if (const AccountMessage address = CheckAddress(record.address); address != AccountMessage::kNone)
    return address;
  if (record.password.empty()) return AccountMessage::kPasswordEmpty;
  if (record.name.empty()) return AccountMessage::kNameEmpty;
  if (record.login.empty()) return AccountMessage::kLoginEmpty;
  if (record.displayName.empty()) return AccountMessage::kYourNameEmpty;
  if (record.type != 1 && record.type != 2) return AccountMessage::kServerTypeMissing;
  if (record.receiveServer.empty()) return AccountMessage::kReceiveServerEmpty;
  if (record.sendServer.empty()) return AccountMessage::kSendServerEmpty;
  // PortOf stores 0 for a port it cannot use, so 0 stands here for both an empty and an unusable
  // one.
  if (record.receivePort == 0) return AccountMessage::kReceivePortEmpty;
  if (record.sendPort == 0) return AccountMessage::kSendPortEmpty;
  return AccountMessage::kNone;
}

AccountMessage FillPublicAccount(const PublicMailbox* mailbox, const std::string& login,
                                 const std::string& password, MailAccount& record) {
  if (mailbox == nullptr) return AccountMessage::kAddressWrong;
  // The id is stored before the login and password are checked, so it stays in `record` when one
  // of them is missing; an identity that is not a plain number gives 0.
  record.mailboxId = NumberOf(mailbox->identity);
  if (password.empty()) return AccountMessage::kPasswordEmpty;
  if (login.empty()) return AccountMessage::kLoginEmpty;
  record.password = password;
  record.login = login;
  record.name = login;
  record.displayName = login;
  const std::string address = login + "@" + mailbox->domain;
  if (!IsValidMailAddress(address)) return AccountMessage::kAddressWrong;
  record.address = WithoutSpaces(address);
  record.mailboxType = kPublicMailbox;
  return AccountMessage::kNone;
}

AccountMessage FillCustomAccount(std::string_view address, const std::string& login,
                                 const std::string& password, MailAccount& record) {
  if (const AccountMessage checked = CheckAddress(address); checked != AccountMessage::kNone)
    return checked;
  // Each value is stored as soon as it passes, so a missing password leaves the new address in
  // `record`. The mailbox type is not set here; CreateAccount sets it.
  record.address = WithoutSpaces(address);
  if (password.empty()) return AccountMessage::kPasswordEmpty;
  record.password = password;
  if (login.empty()) return AccountMessage::kLoginEmpty;
  record.login = login;
  record.name = login;
  record.displayName = login;
  return AccountMessage::kNone;
}

AccountMessage ReadServerSettings(const ServerInput& input, MailAccount& record) {
  if (input.receiveServer.empty()) return AccountMessage::kReceiveServerEmpty;
  record.receiveServer = input.receiveServer;
  if (input.sendServer.empty()) return AccountMessage::kSendServerEmpty;
  record.sendServer = input.sendServer;
  if (input.type != 1 && input.type != 2) return AccountMessage::kServerTypeMissing;
  record.type = input.type;
  // The port is stored before it is tested, so a refused one replaces the record's earlier port
  // with 0. The SSL flags are copied after the last check and keep their old values when any check
  // fails.
  record.receivePort = PortOf(input.receivePort);
  if (record.receivePort == 0) return AccountMessage::kReceivePortEmpty;
  record.sendPort = PortOf(input.sendPort);
  if (record.sendPort == 0) return AccountMessage::kSendPortEmpty;
  record.receiveSsl = input.receiveSsl;
  record.sendSsl = input.sendSsl;
  return AccountMessage::kNone;
}

void KeepServerSettings(const ServerInput& input, MailAccount& record) {
  // With no type chosen the record keeps the one it has, whereas the other members are overwritten
  // even by empty input.
  if (input.type == 1 || input.type == 2) record.type = input.type;
  record.receiveServer = input.receiveServer;
  // A port that cannot be used is kept as 0, which ServerInputOf shows as an empty field: typed
  // "abc" comes back blank, "995" comes back as "995".
  record.receivePort = PortOf(input.receivePort);
  record.receiveSsl = input.receiveSsl;
  record.sendServer = input.sendServer;
  record.sendPort = PortOf(input.sendPort);
  record.sendSsl = input.sendSsl;
}

ServerInput ServerInputOf(const MailAccount& record) {
  const auto port = [](std::int32_t value) {
    return value == 0 ? std::string() : std::to_string(value);
  };
  return ServerInput{record.type,       record.receiveServer, port(record.receivePort),
                     record.receiveSsl, record.sendServer,    port(record.sendPort),
                     record.sendSsl};
}

AccountStep LookUpServerSettings(std::string_view address, WindowHandle window) {
  if (const AccountMessage checked = CheckAddress(address); checked != AccountMessage::kNone)
    return Message(checked);
  return AccountStep{AccountMessage::kNone,
                     std::make_unique<EventFetchMailConfig>(WithoutSpaces(address), window)};
}

void FillFromLookup(const SettingsData& settings, std::string_view address,
                    const std::string& login, const std::string& password, MailAccount& record) {
  record.address = WithoutSpaces(address);
  // An empty password leaves the record's own in place, so a value stored earlier is not lost.
  if (!password.empty()) record.password = password;
  record.name = LocalPart(record.address);
  record.displayName = record.name;
  record.login = login.empty() ? record.name : login;
  if (const MailServerConfig* proposal = settings.mailServerProposal.get()) {
    record.type = proposal->type;
    record.receiveServer = proposal->receiveServer;
    record.receivePort = proposal->receivePort;
    record.receiveSsl = proposal->receiveSsl;
    record.sendServer = proposal->sendServer;
    record.sendPort = proposal->sendPort;
    record.sendSsl = proposal->sendSsl;
  } else {
    const std::string domain = Domain(record.address);
    record.type = 1;
    record.receiveServer = "pop." + domain;
    record.receivePort = 110;
    record.receiveSsl = false;
    record.sendServer = "smtp." + domain;
    record.sendPort = 25;
    record.sendSsl = false;
  }
  // The flag is only ever raised here; when a default account exists the record keeps the value it
  // came with.
  if (settings.DefaultAccount() == nullptr) record.isDefault = true;
}

AccountStep CreateAccount(const SettingsData& settings, MailAccount record,
                          std::int32_t mailboxType, WindowHandle window) {
  // Public records skip this check, since FillPublicAccount sets no servers or server type. The
  // check runs before anything is changed, and a failure drops only this function's copy of the
  // record.
  if (mailboxType == kCustomMailbox) {
    if (const AccountMessage complete = CheckComplete(record); complete != AccountMessage::kNone)
      return Message(complete);
  }
  record.mailboxType = mailboxType;
  if (settings.DefaultAccount() == nullptr) record.isDefault = true;
  // Status 1 makes CheckChangeable and MakeDefaultAccount refuse an account, so one that carries
  // it can be neither modified, removed nor made the default.
  record.status = 1;
  return AccountStep{AccountMessage::kNone,
                     std::make_unique<EventCreateAccount>(std::move(record), window)};
}

AccountMessage CheckChangeable(const MailAccount* chosen) {
  if (chosen == nullptr) return AccountMessage::kNoSelection;
  if (chosen->status == 1) return AccountMessage::kStatusForbids;
  return AccountMessage::kNone;
}

AccountStep RemoveAccount(const MailAccount* chosen, WindowHandle window) {
  // This also covers null, so `chosen` can be dereferenced below.
  if (const AccountMessage checked = CheckChangeable(chosen); checked != AccountMessage::kNone)
    return Message(checked);
  return AccountStep{AccountMessage::kNone,
                     std::make_unique<EventDeleteAccount>(chosen->identity, window)};
}

AccountStep MakeDefaultAccount(const MailAccount* chosen, WindowHandle window) {
  if (chosen == nullptr) return Message(AccountMessage::kNoSelection);
  // Tested before the status: a default account that is still at status 1 gives kAlreadyDefault,
  // not kStatusForbids.
  if (chosen->isDefault) return Message(AccountMessage::kAlreadyDefault);
  if (chosen->status == 1) return Message(AccountMessage::kStatusForbids);
  // The stored record is left alone; the change travels in a copy that the event owns.
  MailAccount copy = *chosen;
  copy.isDefault = true;
  return AccountStep{AccountMessage::kNone,
                     std::make_unique<EventUpdateAccount>(std::move(copy), true, window)};
}

AccountStep ModifyAccount(const SettingsData& settings, MailAccount edited, WindowHandle window) {
  if (const AccountMessage address = CheckAddress(edited.address); address != AccountMessage::kNone)
    return Message(address);
  // These tests hold for public accounts too, which skip CheckComplete below. They ask for the
  // login before the name, unlike CheckComplete, so with both empty the message is kLoginEmpty.
  if (edited.password.empty()) return Message(AccountMessage::kPasswordEmpty);
  if (edited.login.empty()) return Message(AccountMessage::kLoginEmpty);
  if (edited.name.empty()) return Message(AccountMessage::kNameEmpty);
  if (edited.displayName.empty()) return Message(AccountMessage::kYourNameEmpty);
  if (edited.mailboxType != kPublicMailbox) {
    if (const AccountMessage complete = CheckComplete(edited); complete != AccountMessage::kNone)
      return Message(complete);
  }
  const MailAccount* stored = settings.FindAccount(edited.identity);
  // An unchanged record gives an empty step, which callers must tell apart from one with an event.
  // When no account has this identity there is nothing to compare with, and the update is handed
  // on.
  if (stored != nullptr && Changeable(*stored) == Changeable(edited)) return AccountStep{};
  return AccountStep{AccountMessage::kNone,
                     std::make_unique<EventUpdateAccount>(std::move(edited), false, window)};
}

AccountMessage ResultMessage(AccountOperation operation, Result code) {
  const bool ok = code == S_OK;
  // Each operation has its own case and there is no default, so a compiler can warn when a new
  // operation is added without one. A lookup or public list that succeeds gives kNone, as there is
  // nothing to tell.
  switch (operation) {
    case AccountOperation::kCreate:
      return ok ? AccountMessage::kSubmitted : AccountMessage::kSubmitFailed;
    case AccountOperation::kCreateFromServerStep:
      return ok ? AccountMessage::kSubmitted : AccountMessage::kAddFailed;
    case AccountOperation::kRemove:
      return ok ? AccountMessage::kRemoved : AccountMessage::kRemoveFailed;
    case AccountOperation::kChange:
      return ok ? AccountMessage::kChanged : AccountMessage::kChangeFailed;
    case AccountOperation::kLookup:
      return ok ? AccountMessage::kNone : AccountMessage::kLookupFailed;
    case AccountOperation::kPublicList:
      return ok ? AccountMessage::kNone : AccountMessage::kPublicListFailed;
  }
  return AccountMessage::kNone;
}

}  // namespace orv
