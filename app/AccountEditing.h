// The procedures of the mailbox account screens, which a command line can
// run as well: each takes plain records (what was typed, the settings as
// they are) and gives the message to tell, or the event to hand to the
// engine. The checks run in the screens' order; the first that fails
// gives its message and nothing is posted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/Settings.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"

namespace orv {

// The account screens' text fields take at most this many characters (the
// ports five).
constexpr int kAccountFieldLimit = 40;
constexpr int kPortFieldLimit = 5;
// The mailbox types.
constexpr std::int32_t kPublicMailbox = 1;
constexpr std::int32_t kCustomMailbox = 2;

enum class AccountMessage {
  kNone,
  // The checks of what was typed.
  kAddressEmpty,
  kAddressWrong,  // also: no public domain chosen
  kPasswordEmpty,
  kLoginEmpty,
  kNameEmpty,
  kYourNameEmpty,
  kReceiveServerEmpty,
  kSendServerEmpty,
  kReceivePortEmpty,  // empty, 0 or not a port
  kSendPortEmpty,
  kServerTypeMissing,
  // The checks of the account chosen in the list.
  kNoSelection,
  kStatusForbids,  // status 1: being set up
  kAlreadyDefault,
  // Results.
  kSubmitted,
  kSubmitFailed,
  kAddFailed,
  kRemoved,
  kRemoveFailed,
  kChanged,
  kChangeFailed,
  kLookupFailed,
  kPublicListFailed,
};

// A message, or the event that carries the change (never both). Neither:
// nothing to do (a modification that changes nothing).
struct AccountStep {
  AccountMessage message = AccountMessage::kNone;
  std::unique_ptr<IEvent> event;
};

// A new record: POP3, receive port 110, send port 25, no SSL, not default.
MailAccount NewAccountRecord();

// The address as typed: empty, or breaking the address rule.
AccountMessage CheckAddress(std::string_view typed);
// Every member an account needs, in order: address, password, mailbox
// name, login, your name, server type, receive server, send server,
// receive port, send port.
AccountMessage CheckComplete(const MailAccount& record);

// A public mailbox: `mailbox` is the domain chosen (null: none). Fills
// `record` (mailbox id, login, password, names, address, mailbox type 1).
AccountMessage FillPublicAccount(const PublicMailbox* mailbox, const std::string& login,
                                 const std::string& password, MailAccount& record);
// A custom mailbox: the address (spaces removed), password and login name
// are required and stored; name and display name take the login name.
AccountMessage FillCustomAccount(std::string_view address, const std::string& login,
                                 const std::string& password, MailAccount& record);

// The server settings as typed; `type` 0 when none is chosen, 1 POP3,
// 2 IMAP; the ports as typed (decimal).
struct ServerInput {
  std::int32_t type = 0;
  std::string receiveServer;
  std::string receivePort;
  bool receiveSsl = false;
  std::string sendServer;
  std::string sendPort;
  bool sendSsl = false;
};
// Reads `input` into `record`: receive and send server, server type and
// the two ports are required. `record` takes what was read so far also
// when a check fails.
AccountMessage ReadServerSettings(const ServerInput& input, MailAccount& record);
// Stores `input` into `record` without checking (the server screen's Back).
void KeepServerSettings(const ServerInput& input, MailAccount& record);
// `record`'s server settings as the server screen shows them.
ServerInput ServerInputOf(const MailAccount& record);

// The lookup of the server settings for a typed address: the address
// message, or the lookup's event.
AccountStep LookUpServerSettings(std::string_view address, WindowHandle window);
// After the lookup (successful or not): the record filled from the
// address, the password when typed, the login (typed, else the part before
// the "@"), and the servers from the latest successful lookup of this run
// in `settings`, else "pop."/"smtp." and the domain on ports 110 and 25
// without SSL; the default when there is none yet.
void FillFromLookup(const SettingsData& settings, std::string_view address,
                    const std::string& login, const std::string& password, MailAccount& record);

// The creation of `record` as mailbox type `mailboxType` (1 public, 2
// custom): a custom record must be complete. The record becomes the
// default when there is none and is submitted with status 1.
AccountStep CreateAccount(const SettingsData& settings, MailAccount record,
                          std::int32_t mailboxType, WindowHandle window);

// Whether the account chosen in the list (null: none) may be modified or
// removed.
AccountMessage CheckChangeable(const MailAccount* chosen);
// The removal of the chosen account, after the user confirmed it.
AccountStep RemoveAccount(const MailAccount* chosen, WindowHandle window);
// The chosen account becomes the default.
AccountStep MakeDefaultAccount(const MailAccount* chosen, WindowHandle window);
// A modified account (a copy of a stored one, with the typed values): the
// address, password, login, mailbox name and your name are required, a
// custom one must be complete; a record that differs in nothing the user
// can change gives neither message nor event.
AccountStep ModifyAccount(const SettingsData& settings, MailAccount edited, WindowHandle window);

// What the screens say when an operation's result arrives.
enum class AccountOperation {
  kCreate,
  kCreateFromServerStep,
  kRemove,
  kChange,
  kLookup,
  kPublicList
};
AccountMessage ResultMessage(AccountOperation operation, Result code);

}  // namespace orv
