// How the send operation reads a mail of the client's Outbox for its
// request and settles the mail after the service's answer. The reader
// implements it; the operation (protocol/) turns the record into its
// request and calls it through the factory's context.
#pragma once

#include <string>

#include "config/Settings.h"
#include "mailstore/OutgoingMail.h"
#include "platform/ResultCodes.h"

namespace orv {

class IOutgoingMailReader {
 public:
  virtual ~IOutgoingMailReader() = default;
  // Reads message `entryId` (base64 entry-ID text) into `mail`. On success
  // the message is marked as handed to the service; it has its Message-ID
  // from then on.
  virtual Result ReadMailToSend(const std::string& entryId, OutgoingMail& mail) = 0;
  // The service took the mail: it becomes a sent mail of `account`, kept in
  // Sent with `keep`, else deleted.
  virtual Result MarkMailSent(const std::string& entryId, const MailAccount& account,
                              bool keep) = 0;
  // The service refused the mail: back into Drafts, still unsent.
  virtual Result ReturnMailToDrafts(const std::string& entryId) = 0;
  // The attempt failed before the service answered (`why`): the mail stays
  // in the Outbox and is due again after the back-off; after two days of
  // failures it is given up (GiveUp).
  virtual Result RetryLater(const std::string& entryId, Result why) = 0;
  // The mail can never be sent as it is (`reason`, one sentence): back into
  // Drafts, and a notice in the Inbox says which mail and why.
  virtual Result GiveUp(const std::string& entryId, const std::string& reason) = 0;
};

}  // namespace orv
