// How the send operation reads a mail of the client's Outbox into its
// request and settles the mail after the service's answer. The reader
// (mailstore/) implements it; the operation (protocol/) calls it through
// the factory's context.
#pragma once

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "config/Settings.h"
#include "events/PartRecord.h"
#include "platform/ResultCodes.h"

namespace orv {

class IOutgoingMailReader {
 public:
  virtual ~IOutgoingMailReader() = default;
  // Fills `email` with the head, body and attachment elements of message
  // `entryId` (base64 entry-ID text) sent from `account`, and appends the
  // body and attachment data to `parts`. On success the message is marked
  // as handed to the service.
  virtual Result WriteSendRequest(tinyxml2::XMLElement* email, std::vector<PartRecord>& parts,
                                  const MailAccount& account, const std::string& entryId) = 0;
  // The service took the mail: it becomes a sent mail of `account`, kept in
  // Sent with `keep`, else deleted.
  virtual Result MarkMailSent(const std::string& entryId, const MailAccount& account,
                              bool keep) = 0;
  // The mail was not sent: back into Drafts, still unsent.
  virtual Result ReturnMailToDrafts(const std::string& entryId) = 0;
};

}  // namespace orv
