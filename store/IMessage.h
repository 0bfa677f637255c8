// One message of a folder. Objects of one session are used by one thread at
// a time; several sessions (threads, programs) may open the same message.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/IAttach.h"
#include "store/IMapiProp.h"
#include "store/ITable.h"
#include "store/Recipient.h"

namespace orv {

class IMessage : public IMapiProp {
 public:
  // Columns: PR_RECIPIENT_TYPE, PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_ADDRTYPE.
  virtual Result GetRecipientTable(std::unique_ptr<ITable>& table) = 0;
  // Adds the recipients after the existing ones.
  virtual Result ModifyRecipients(const std::vector<Recipient>& added) = 0;
  // One row per attachment, in order; PR_ATTACH_NUM is its number.
  virtual Result GetAttachmentTable(std::unique_ptr<ITable>& table) = 0;
  virtual Result OpenAttach(std::int32_t number, std::unique_ptr<IAttach>& attach) = 0;
  // Adds an attachment at the end; `number` receives its number.
  virtual Result CreateAttach(std::int32_t& number, std::unique_ptr<IAttach>& attach) = 0;
  // Writes what changed in the message's content (subject, sender, time,
  // recipients, body, attachments) durably; a new message becomes visible
  // to other sessions and programs here. Releasing the message saves too,
  // but can only log a failure: call SaveChanges where the outcome matters.
  virtual Result SaveChanges() = 0;
};

}  // namespace orv
