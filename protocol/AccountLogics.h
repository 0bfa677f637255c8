// The mailbox account family: the account list and its changes, the
// accounts' states, the server settings for an address and the public
// mailboxes (categories 2, 7, 8 and 13).
// Its operation classes and the table that gives them to the factory.
#pragma once

#include <span>

#include "events/Events.h"
#include "protocol/LogicBase.h"
#include "protocol/LogicTable.h"

namespace orv {

// The family's table, for the factory.
std::span<const LogicEntry> AccountLogics();

// Download of the user's mailbox accounts.
class LogicFetchAccount final : public LogicBase<EventFetchAccount> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the answer's accounts replace the list, config.xml is saved and
  // an open account list refreshes after a creation. Failure: nothing
  // changes.
  Result Handle(const Response& response) override;
};

// Adding a mailbox account on the service.
class LogicCreateAccount final : public LogicBase<EventCreateAccount> {
 public:
  using LogicBase::LogicBase;

  // A transport failure is reported as E_CREATE_ACCOUNT_TRANSPORT.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Success: the account is appended as sent (its identity comes with the
  // next download), config.xml is saved and the account-created mark set.
  Result Handle(const Response& response) override;
};

// Changing a mailbox account, or making it the default one.
class LogicUpdateAccount final : public LogicBase<EventUpdateAccount> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the account replaces the one with its identity (with the
  // set-default flag every copy, and every other account loses its default
  // mark); config.xml is saved.
  Result Handle(const Response& response) override;
};

// Removing a mailbox account.
class LogicDeleteAccount final : public LogicBase<EventDeleteAccount> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the account leaves the list; when none of the rest is the
  // default the first becomes it, and with two or more left the list is
  // downloaded again. config.xml is saved.
  Result Handle(const Response& response) override;
};

// Refresh of the mailbox accounts' states. Nobody waits for it.
class LogicFetchAccountStatus final : public LogicBase<EventFetchAccountStatus> {
 public:
  using LogicBase::LogicBase;

  // Nobody waits for the status refresh.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Success: each named account takes its status; an identity the list
  // does not hold is skipped with a log line; config.xml is saved once.
  Result Handle(const Response& response) override;
};

// Lookup of the server settings for a mail address.
class LogicFetchMailConfig final : public LogicBase<EventFetchMailConfig> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the answer's settings become the mail-server proposal that the
  // account screen reads. Nothing is saved.
  Result Handle(const Response& response) override;
};

// Download of the public mailbox services that can be added by identity.
class LogicFetchMailBox final : public LogicBase<EventFetchMailBox> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the answer's mailboxes replace the public mailbox list. Nothing
  // is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
