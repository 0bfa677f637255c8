// Fetching a new mail: its head and as much of its body (and attachments)
// as the "download" setting asks for. The mail is the mail in progress
// (local.xml "email_id_fetching") from the request until it is stored, so a
// mail that did not arrive is fetched again after the next login.
#pragma once

#include "events/Events.h"
#include "protocol/LogicBase.h"

namespace orv {

class LogicFetchNewEmail final : public LogicBase<EventFetchNewEmail> {
 public:
  using LogicBase::LogicBase;

  // The engine keeps the event and runs it again.
  void OnTransportError(Result code) override;

 private:
  Result Build(Request& request) override;
  // Success: the writer stores the mail; once it is stored the mail in
  // progress is cleared and, unless it is RSS, the received-mail counter
  // grows. A mail that could not be stored stays the mail in progress.
  // A failure code changes nothing. No log entry, no screen message.
  Result Handle(const Response& response) override;
};

}  // namespace orv
