// Reads a mail of the client's Outbox into the send request and settles it
// after the service's answer: a sent mail goes to Sent (or is deleted), a
// refused one goes back to Drafts, one whose attempt failed waits in the
// Outbox for the next attempt. Each call opens a session and
// the client store of its own; the reader runs on the engine's thread.
#pragma once

#include "mailstore/IOutgoingMailReader.h"
#include "store/IMessageService.h"

namespace orv {

// Byte bound of the sender's name that a sent mail keeps (cut at a
// character boundary).
constexpr std::size_t kSenderNameBytes = 127;

class OutgoingMailReader final : public IOutgoingMailReader {
 public:
  // Borrowed; it outlives the reader.
  explicit OutgoingMailReader(IMessageService& service) : service_(service) {}
  OutgoingMailReader(const OutgoingMailReader&) = delete;
  OutgoingMailReader& operator=(const OutgoingMailReader&) = delete;

  // `mail` gets the subject, the TO, CC and BCC recipients, the body and
  // the attachments whose data could be read (one that cannot be read is
  // left out with a log line).
  // MAPI_E_NOT_FOUND when the message is gone, no longer in the Outbox or
  // already in a send request: it is not this request's to settle. Any
  // other failure (the recipients could not be read, no TO recipient is
  // left) leaves the message as it was, for the caller to return to Drafts.
  Result ReadMailToSend(const std::string& entryId, OutgoingMail& mail) override;
  // Marks the mail sent (flags, not handed to the service, delivery time,
  // sender "NAME"<ADDRESS>) and then moves it to Sent or deletes it.
  Result MarkMailSent(const std::string& entryId, const MailAccount& account, bool keep) override;
  // Clears the handed-to-service and retry marks and moves the mail to
  // Drafts.
  Result ReturnMailToDrafts(const std::string& entryId) override;
  // Counts the failure, keeps its first time and sets the next attempt
  // (SendBackoff.h); two days after the first failure it gives up.
  Result RetryLater(const std::string& entryId, Result why) override;
  // To Drafts (marks cleared) and the notice into the Inbox.
  Result GiveUp(const std::string& entryId, const std::string& reason) override;

  // At start, before the queue runs: a mail an earlier run left marked as
  // handed to the service (it ended before the answer) is waiting again,
  // to be sent with the same Message-ID. Returns how many were released.
  int ReleaseMailLeftInOutbox();

 private:
  IMessageService& service_;
};

}  // namespace orv
