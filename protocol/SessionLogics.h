// The session family: login, registration, keep-alive, profile report,
// user verification and the password change (categories 0 and 6).
// Its operation classes and the table that gives them to the factory.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "events/Events.h"
#include "protocol/LogicBase.h"
#include "protocol/LogicTable.h"

namespace orv {

// The family's table, for the factory.
std::span<const LogicEntry> SessionLogics();

// Login: sends the user name and password, keeps the session identifier.
class LogicLogin final : public LogicBase<EventLogin> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: session id stored, engine result 0. An answer without a
  // usable session id fails with E_WRONG_RESPONSE. Rejected user (404 to
  // 406): the active status is cleared and local.xml saved. A login that
  // completes a registration sets the active and registration status on
  // success (local.xml saved, the save's result to the screen) and reports
  // a failure as 403.
  Result Handle(const Response& response) override;
  // The result of saving local.xml.
  Result CompleteRegistration();
};

// Registration of a new user on the service.
class LogicRegister final : public LogicBase<EventRegister> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: session id stored, the user record takes the new name and
  // password, active and registration status become 1, config.xml and
  // local.xml are saved, engine result 0. Failure: the registration status
  // becomes 0 in memory. An answer without a usable session id fails with
  // E_WRONG_RESPONSE but keeps the user record (config.xml saved). A 403 for
  // the name and password of the stored user record posts a login with them
  // that completes the registration, instead of reporting the 403.
  Result Handle(const Response& response) override;
  bool LogInAsStoredUser();
};

// The keep-alive: its answer names what changed on the service, one keyword
// per child element, and each keyword becomes a download event.
class LogicNoop final : public LogicBase<IEvent> {
 public:
  using LogicBase::LogicBase;

  // The engine handles a failed keep-alive itself.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Failure: engine result with the code. Success: engine result 0 and the
  // keyword's event for every keyword; engine result 0 once when the answer
  // names none.
  Result Handle(const Response& response) override;
};

// The profile report, which doubles as the check for a new client version:
// asks the main window about an announced version and opens its download
// address in the browser when the user accepts.
class LogicProfile final : public LogicBase<EventProfile> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Blocks in the synchronous questions to the main window until the user
  // has answered. Without a connecter nothing is asked and nothing opened.
  Result Handle(const Response& response) override;
  void NoNewVersion();
  void MandatoryUpgrade(const std::string& url);
  void OptionalUpgrade(const std::string& url);
  // Sends the question with an unanswered flag; true only when the main
  // window wrote kUpgradeAccepted.
  bool AskMainWindow(std::uint32_t message);
  void OpenDownload(const std::string& url);
};

// Verification of the user by the one-time ticket sent by SMS.
class LogicVerifyUser final : public LogicBase<EventVerifyUser> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Logs and reports the result; nothing is stored.
  Result Handle(const Response& response) override;
};

// Change of the user's password on the service.
class LogicUpdatePassWord final : public LogicBase<EventUpdatePassWord> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the user record takes the new password and config.xml is saved.
  Result Handle(const Response& response) override;
};

}  // namespace orv
