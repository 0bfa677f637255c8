// Reads a mail of the client's Outbox into the send request and settles it
// after the service's answer: a sent mail goes to Sent (or is deleted), a
// mail that was not sent goes back to Drafts. Each call opens a session and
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
  // Clears the handed-to-service mark and moves the mail to Drafts.
  Result ReturnMailToDrafts(const std::string& entryId) override;

  // At start, before the listener runs: every mail an earlier run left in
  // the Outbox goes back to Drafts, unsent. No notification will ever come
  // for it, and one still marked as handed to the service (the run ended
  // before the answer) is never posted again; in Drafts the user sees it
  // and sends it when it did not arrive. Returns how many went back.
  int ReturnMailLeftInOutbox();

 private:
  IMessageService& service_;
};

}  // namespace orv
