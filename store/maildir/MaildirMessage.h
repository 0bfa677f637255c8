// A message of a Maildir store and its attachments. Which property lives
// where:
//   the message file  subject, sender (From), delivery time (Date),
//                     recipients (To, Cc, Bcc), body (text/plain), and the
//                     attachments' data, file names and summaries;
//   the file name     Seen (S) is MSGFLAG_READ of PR_MESSAGE_FLAGS; Flagged
//                     (F) is the user's download request: MSGSTATUS_REMOTE_
//                     DOWNLOAD while the body is incomplete, otherwise the
//                     download-wanted bit of each incomplete attachment;
//   the index         everything else (status bits, the service's numbers,
//                     PR_MESSAGE_FLAGS, attachment order and status).
// A message in .Outbox or .Drafts whose PR_MESSAGE_FLAGS the client never
// wrote is unsent and from me (0x28). Changes to the index and the flags
// take effect at once; changes to the file on SaveChanges (or release).
// Private to the Maildir* files.
#pragma once

#include <memory>
#include <string>

#include "store/IMessage.h"
#include "store/maildir/MaildirCore.h"

namespace orv {

struct MaildirMessageState;

class MaildirMessage final : public IMessage {
 public:
  // Opens an existing message; MAPI_E_TOO_BIG (logged) for a file over 64 MiB.
  static Result Open(std::shared_ptr<MaildirCore> core, std::uint64_t identity,
                     std::unique_ptr<IMessage>& message);
  // A new message in folder `dir`, written on its first save.
  static std::unique_ptr<IMessage> Create(std::shared_ptr<MaildirCore> core,
                                          const std::string& dir);
  // Values for a contents-table row.
  static Result RowValues(const std::shared_ptr<MaildirCore>& core, std::uint64_t identity,
                          const std::vector<PropTag>& columns, PropRow& row);

  explicit MaildirMessage(std::shared_ptr<MaildirMessageState> state) : state_(std::move(state)) {}

  Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) override;
  Result SetProps(const std::vector<PropValue>& values) override;
  Result OpenProperty(PropTag tag, StreamAccess access,
                      std::unique_ptr<IPropertyStream>& stream) override;
  Result GetRecipientTable(std::unique_ptr<ITable>& table) override;
  Result ModifyRecipients(const std::vector<Recipient>& added) override;
  Result GetAttachmentTable(std::unique_ptr<ITable>& table) override;
  Result OpenAttach(std::int32_t number, std::unique_ptr<IAttach>& attach) override;
  Result CreateAttach(std::int32_t& number, std::unique_ptr<IAttach>& attach) override;
  Result SaveChanges() override;

 private:
  std::shared_ptr<MaildirMessageState> state_;
};

}  // namespace orv
