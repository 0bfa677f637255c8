/*
 * Builds the notice as a new message in the Inbox: creates it, sets its properties, writes the
 * body as a stream and saves it. Each step runs only if the one before gave S_OK, and the first
 * failure is what the caller gets.
 */
#include "mailstore/SendNotice.h"

#include <memory>

#include "mailstore/ClientStore.h"
#include "mailstore/MailProps.h"
#include "platform/Clock.h"

namespace orv {

Result WriteSendNotice(IMsgStore& store, const UnsentMail& mail, const std::string& reason) {
  std::unique_ptr<IMapiFolder> inbox;
  Result result = OpenStoreFolder(store, PR_CE_IPM_INBOX_ENTRYID, inbox);
  std::unique_ptr<IMessage> notice;
  if (result == S_OK) result = inbox->CreateMessage(notice);
  if (result != S_OK) return result;
  const std::string subject = mail.subject.empty() ? "(no subject)" : mail.subject;
  const std::string text = "Your mail \"" + subject + "\" to " + mail.to +
                           " was not sent: " + reason +
                           ".\n\nIt is in Drafts. Move it into the Outbox to send it again.\n";
  result = notice->SetProps({PropValue::Text(PR_SUBJECT, "Undelivered mail: " + subject),
                             PropValue::Text(PR_SENDER_EMAIL_ADDRESS, kSendNoticeSender),
                             PropValue::Time(PR_MESSAGE_DELIVERY_TIME, Clock().UtcNow()),
                             PropValue::Long(PR_MESSAGE_FLAGS, 0)});
  if (result == S_OK) result = WriteStream(*notice, PR_BODY, text);
  // Saving comes last, so a failure above returns without having saved a half-written notice.
  if (result == S_OK) result = notice->SaveChanges();
  return result;
}

}  // namespace orv
