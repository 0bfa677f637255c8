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
  // the message is marked as handed to the service.
  virtual Result ReadMailToSend(const std::string& entryId, OutgoingMail& mail) = 0;
  // The service took the mail: it becomes a sent mail of `account`, kept in
  // Sent with `keep`, else deleted.
  virtual Result MarkMailSent(const std::string& entryId, const MailAccount& account,
                              bool keep) = 0;
  // The mail was not sent: back into Drafts, still unsent.
  virtual Result ReturnMailToDrafts(const std::string& entryId) = 0;
};

}  // namespace orv
