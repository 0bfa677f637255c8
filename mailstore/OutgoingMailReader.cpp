/*
 * Takes a mail from the Outbox for sending and settles it afterwards, keeping all progress as
 * properties on the message itself. ReadMailToSend accepts a mail that is due, collects its parts
 * and sets PROP_HANDED_TO_SERVICE to 1; MarkMailSent, ReturnMailToDrafts, RetryLater and GiveUp
 * each set it back to 0. RetryLater also keeps the failure count and times that the next
 * ReadMailToSend checks, and passes the mail to GiveUp once it has failed for too long.
 * ReleaseMailLeftInOutbox clears marks left at 1, so it has to run before any mail is being sent.
 */
#include "mailstore/OutgoingMailReader.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <string_view>

#include "base/Log.h"
#include "base/Utf8.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailProps.h"
#include "mailstore/SendBackoff.h"
#include "mailstore/SendNotice.h"
#include "platform/Clock.h"
#include "store/EntryId.h"
#include "store/HtmlText.h"

namespace orv {
namespace {

constexpr std::size_t kReadPieceBytes = 4096;

// The message of `entryId` in the client store; the session and the store
// stay open for the caller.
struct OpenedMail {
  // Members stand in the order they are opened. Leaving scope destroys them in reverse, so the
  // message goes before its store and the store before its session.
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  std::unique_ptr<IMessage> message;
  EntryId id;
};

Result OpenMail(IMessageService& service, const std::string& entryId, OpenedMail& mail) {
  // A text that is no entry ID gives E_FAIL, not MAPI_E_NOT_FOUND, so ReadMailToSend reports it as
  // a failure and not as a mail that has gone.
  if (!EntryIdFromText(entryId, mail.id)) return E_FAIL;
  Result result = OpenClientStore(service, mail.session, mail.store);
  if (result == S_OK) result = mail.store->OpenMessage(mail.id, mail.message);
  return result;
}

// A Message-ID no other mail has: the time, a counter and a random number.
std::string NewMessageId() {
  // The random part is drawn once per process and tells runs apart; the counter tells apart mails
  // made in the same millisecond of one run. The longest result is 60 characters, which fits the
  // buffer.
  static std::atomic<unsigned> counter{0};
  static const unsigned long long random =
      std::random_device{}() ^ (static_cast<unsigned long long>(std::random_device{}()) << 32);
  char text[96];
  std::snprintf(text, sizeof(text), "<%lld.%u.%016llx@orvantide>",
                static_cast<long long>(UnixMsFromFileTime(Clock().UtcNow())), counter++, random);
  return text;
}

// Whether the back-off of an earlier failure still holds the mail.
bool NotYetDue(IMapiProp& message) {
  const std::optional<FileTime> next = ReadTime(message, PROP_SEND_NEXT_TRY);
  // A missing time means the mail is due, and so does the 0 that NoRetry writes, since it lies
  // before the current time.
  return next && *next > Clock().UtcNow();
}

// The retry marks of a mail that starts afresh.
std::vector<PropValue> NoRetry() {
  // PROP_SEND_MESSAGE_ID is not in this list: ReadMailToSend looks for it first, so a mail queued
  // again after a return to Drafts can go out under the ID it already had.
  return {PropValue::Long(PROP_HANDED_TO_SERVICE, 0), PropValue::Long(PROP_SEND_FAILURES, 0),
          PropValue::Time(PROP_SEND_FIRST_FAILURE, 0), PropValue::Time(PROP_SEND_NEXT_TRY, 0)};
}

std::string CutAt(std::string_view text, std::size_t maxBytes) {
  return std::string(text.substr(0, Utf8CutBefore(text, maxBytes)));
}

Result ReadRecipients(IMessage& message, std::vector<OutgoingRecipient>& recipients) {
  std::unique_ptr<ITable> table;
  Result result = message.GetRecipientTable(table);
  if (result == S_OK) {
    result = table->SetColumns({PR_RECIPIENT_TYPE, PR_DISPLAY_NAME, PR_EMAIL_ADDRESS});
  }
  while (result == S_OK) {
    std::vector<PropRow> rows;
    // Rows are fetched one at a time and an empty answer ends the table. A failing query also ends
    // the loop, and its code is returned with the recipients read so far still in the list.
    result = table->QueryRows(1, rows);
    if (result != S_OK || rows.empty()) break;
    const PropRow& row = rows[0];
    // A row without a readable type is passed over, as is one of an unknown type below. A missing
    // name or address does not drop the recipient; it becomes an empty text.
    if (row.size() != 3 || !row[0].Holds(PR_RECIPIENT_TYPE)) continue;
    RecipientKind kind = RecipientKind::kTo;
    switch (row[0].AsLong()) {
      case MAPI_TO:
        kind = RecipientKind::kTo;
        break;
      case MAPI_CC:
        kind = RecipientKind::kCc;
        break;
      case MAPI_BCC:
        kind = RecipientKind::kBcc;
        break;
      default:
        continue;
    }
    recipients.push_back({kind, row[1].Holds(PR_DISPLAY_NAME) ? row[1].AsText() : "",
                          row[2].Holds(PR_EMAIL_ADDRESS) ? row[2].AsText() : ""});
  }
  return result;
}

// Reads a whole stream property. Unlike ReadStream a missing property is a
// failure: an attachment without data is not sent.
Result ReadData(IMapiProp& object, PropTag tag, std::string& data) {
  std::unique_ptr<IPropertyStream> stream;
  Result result = object.OpenProperty(tag, StreamAccess::kRead, stream);
  if (result != S_OK) return result;
  char piece[kReadPieceBytes];
  // Running out of memory while the text grows becomes a result code of its own, which
  // ReadAttachments tells apart from an unreadable attachment. Pieces are appended, so `data` must
  // be empty on entry, and after a failure it may hold part of the value.
  try {
    for (;;) {
      std::size_t read = 0;
      result = stream->Read(piece, sizeof(piece), read);
      if (result != S_OK) return result;
      if (read == 0) return S_OK;
      data.append(piece, read);
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The attachments whose data could be read; one that cannot be read is
// left out with a log line.
Result ReadAttachments(IMessage& message, std::vector<OutgoingAttachment>& attachments) {
  std::vector<std::int32_t> numbers;
  const Result result = AttachmentNumbers(message, numbers);
  if (result != S_OK) return result;
  for (const std::int32_t number : numbers) {
    std::unique_ptr<IAttach> attach;
    OutgoingAttachment attachment;
    attachment.number = number;
    Result read = message.OpenAttach(number, attach);
    if (read == S_OK) read = ReadData(*attach, PR_ATTACH_DATA_BIN, attachment.data);
    // Lack of memory stops the whole read, because otherwise the mail would go out without an
    // attachment that the store can deliver. Other failures cost just this one attachment, and its
    // partial data is dropped with it.
    if (read == E_OUTOFMEMORY) return read;
    if (read != S_OK) {
      logNumber("An attachment of a mail to send could not be read and is left out: ", read);
      continue;
    }
    // A missing file name is sent as an empty one.
    attachment.fileName = ReadText(*attach, PR_ATTACH_FILENAME).value_or("");
    attachment.contentType = ReadText(*attach, PR_ATTACH_MIME_TAG).value_or("");
    attachments.push_back(std::move(attachment));
  }
  return S_OK;
}

// A mail the mail program wrote as HTML only goes out with the HTML's text
// as its body and the HTML as a part beside it: nothing of it is lost on
// the way, whatever the service makes of parts.
void AddHtmlOfTextlessMail(IMessage& message, OutgoingMail& mail) {
  // A body of nothing but blanks, tabs and line breaks counts as no text. This must run after the
  // body and the attachments are read, since it tests the one and numbers its part after the
  // other.
  if (mail.body.find_first_not_of(" \t\r\n") != std::string::npos) return;
  const std::optional<std::string> html = ReadText(message, PR_BODY_HTML);
  if (!html || html->empty()) return;
  mail.body = mime::HtmlToText(*html);
  OutgoingAttachment part;
  part.number = 0;
  for (const OutgoingAttachment& attachment : mail.attachments) {
    // The part gets a number above those in use: with attachments 0, 1 and 4 it becomes 5, with
    // none it stays 0. It is placed first in the list all the same.
    part.number = std::max(part.number, attachment.number + 1);
  }
  part.fileName = "message.html";
  part.contentType = "text/html";
  part.data = *html;
  mail.attachments.insert(mail.attachments.begin(), std::move(part));
}

}  // namespace

Result OutgoingMailReader::ReadMailToSend(const std::string& entryId, OutgoingMail& mail) {
  OpenedMail opened;
  Result result = OpenMail(service_, entryId, opened);
  // MAPI_E_NOT_FOUND passes through unchanged because it tells the caller to leave the mail alone;
  // other failures to open are reported as E_FAIL.
  if (result == MAPI_E_NOT_FOUND) return result;
  if (result != S_OK) return E_FAIL;
  IMessage& message = *opened.message;
  EntryId outbox;
  const std::optional<Bytes> parent = ReadBinary(message, PR_PARENT_ENTRYID);
  // A message without a parent ID compares unequal to the Outbox and is refused too. A missing
  // handed-over mark does not equal 1, so a mail that was never tried passes.
  if (RoleFolderId(*opened.store, PR_IPM_OUTBOX_ENTRYID, outbox) != S_OK || parent != outbox ||
      ReadLong(message, PROP_HANDED_TO_SERVICE) == 1 || NotYetDue(message)) {
    return MAPI_E_NOT_FOUND;
  }

  // Cleared only after the checks, so a refused mail leaves the caller's object as it was.
  // ReadData appends to the body and relies on this.
  mail = {};
  result = ReadRecipients(message, mail.recipients);
  if (result != S_OK) {
    logNumber("The recipients of a mail to send could not be read: ", result);
    return result;
  }
  const auto isTo = [](const OutgoingRecipient& r) { return r.kind == RecipientKind::kTo; };
  // CC and BCC recipients alone are not enough: the mail needs at least one TO.
  if (std::none_of(mail.recipients.begin(), mail.recipients.end(), isTo)) {
    logText("A mail to send has no TO recipient");
    return E_FAIL;
  }
  std::vector<PropValue> values;
  // A missing subject is sent as an empty one.
  static_cast<void>(message.GetProps({PR_SUBJECT}, values));
  if (values.size() == 1 && values[0].Holds(PR_SUBJECT)) mail.subject = values[0].AsText();

  result = ReadData(message, PR_BODY, mail.body);
  if (result == MAPI_E_NOT_FOUND) result = S_OK;  // no body: an empty one
  if (result == S_OK) result = ReadAttachments(message, mail.attachments);
  if (result != S_OK) return result;
  AddHtmlOfTextlessMail(message, mail);
  mail.inReplyTo = ReadText(message, PR_IN_REPLY_TO_ID).value_or("");
  mail.references = ReadText(message, PR_INTERNET_REFERENCES).value_or("");
  mail.replyTo = ReadText(message, PROP_REPLY_TO).value_or("");
  // Given once, before the first attempt: every repeat carries the same
  // one, so a service that took the mail knows it again. The one the mail
  // program wrote comes first: its copy of the mail and the replies to it
  // thread under it.
  mail.messageId = ReadText(message, PROP_SEND_MESSAGE_ID).value_or("");
  if (mail.messageId.empty())
    mail.messageId = ReadText(message, PR_INTERNET_MESSAGE_ID).value_or("");
  if (mail.messageId.empty()) mail.messageId = NewMessageId();
  // The one write comes after all the reads, so a failure above leaves the marks untouched. Mark
  // and ID are set in the same call: a mail released after an interrupted run is then found with
  // the ID it was sent under.
  return message.SetProps({PropValue::Long(PROP_HANDED_TO_SERVICE, 1),
                           PropValue::Text(PROP_SEND_MESSAGE_ID, mail.messageId)});
}

Result OutgoingMailReader::MarkMailSent(const std::string& entryId, const MailAccount& account,
                                        bool keep) {
  OpenedMail mail;
  Result result = OpenMail(service_, entryId, mail);
  if (result != S_OK) return result;
  IMessage& message = *mail.message;
  const std::string sender =
      "\"" + CutAt(account.displayName, kSenderNameBytes) + "\"<" + account.address + ">";
  // Set while the message is where the answer found it: afterwards it may
  // no longer exist.
  const FileTime now = Clock().UtcNow();
  // The flags are replaced, not added to: whatever was set before, only MSGFLAG_FROMME remains.
  // They have to be in place before the move, which gives the message its own flags back in the
  // new folder.
  result = message.SetProps(
      {PropValue::Long(PR_MESSAGE_FLAGS, MSGFLAG_FROMME),
       PropValue::Long(PROP_HANDED_TO_SERVICE, 0), PropValue::Time(PR_MESSAGE_DELIVERY_TIME, now),
       PropValue::Time(PROP_STORED_TIME, now), PropValue::Text(PR_SENDER_EMAIL_ADDRESS, sender)});
  if (result == S_OK) result = message.SaveChanges();
  if (result != S_OK) return result;
  if (keep) return MoveMessageToRole(*mail.store, message, mail.id, PR_IPM_SENTMAIL_ENTRYID);
  // Deleting goes through the folder that holds the message, so its ID is read while the message
  // is still open.
  const std::optional<Bytes> parentId = ReadBinary(message, PR_PARENT_ENTRYID);
  std::unique_ptr<IMapiFolder> parent;
  result = parentId ? mail.store->OpenFolder(*parentId, parent) : MAPI_E_NOT_FOUND;
  // The open message is let go before the folder is asked to delete it; `mail.id` stays valid for
  // the call.
  mail.message.reset();
  return result == S_OK ? parent->DeleteMessages({mail.id}) : result;
}

Result OutgoingMailReader::ReturnMailToDrafts(const std::string& entryId) {
  OpenedMail mail;
  Result result = OpenMail(service_, entryId, mail);
  // The marks are cleared before the move, while the message is still in its old folder. If
  // clearing fails, the mail is not moved.
  if (result == S_OK) result = mail.message->SetProps(NoRetry());
  if (result == S_OK) {
    result = MoveMessageToRole(*mail.store, *mail.message, mail.id, PR_CE_IPM_DRAFTS_ENTRYID);
  }
  if (result != S_OK)
    logNumber("A mail that was not sent could not be put back into Drafts: ", result);
  return result;
}

Result OutgoingMailReader::RetryLater(const std::string& entryId, Result why) {
  OpenedMail mail;
  Result result = OpenMail(service_, entryId, mail);
  if (result != S_OK) return result;
  IMessage& message = *mail.message;
  const FileTime now = Clock().UtcNow();
  // The count includes the present failure: a mail without the property gets 1, and
  // SendRetryDelayMs chooses the wait from it.
  const std::int32_t failures = ReadLong(message, PROP_SEND_FAILURES).value_or(0) + 1;
  FileTime first = ReadTime(message, PROP_SEND_FIRST_FAILURE).value_or(0);
  // Zero stands for no failure yet, which is also what NoRetry writes. A first failure thus starts
  // the period now, with 0 ms elapsed, and later ones measure from the same moment because it is
  // written back unchanged.
  if (first == 0) first = now;
  const std::int64_t failingMs = UnixMsFromFileTime(now) - UnixMsFromFileTime(first);
  if (failingMs >= kSendGiveUpMs) {
    // GiveUp opens the mail again by its ID, in a session of its own, so the objects held here are
    // released first.
    mail = {};
    return GiveUp(entryId, "the service could not be reached for two days (last failure " +
                               std::to_string(why) + ")");
  }
  const std::int64_t delayMs = SendRetryDelayMs(failures);
  // Clearing the handed-over mark puts the mail back in the queue, and the next-try time keeps
  // ReadMailToSend from accepting it early. Both are set in one call along with the count.
  result = message.SetProps(
      {PropValue::Long(PROP_HANDED_TO_SERVICE, 0), PropValue::Long(PROP_SEND_FAILURES, failures),
       PropValue::Time(PROP_SEND_FIRST_FAILURE, first),
       PropValue::Time(PROP_SEND_NEXT_TRY, FileTimeFromUnixMs(UnixMsFromFileTime(now) + delayMs))});
  if (result != S_OK) {
    logNumber("A mail that was not sent could not be kept for a later attempt: ", result);
    return result;
  }
  logNumber("A mail could not be sent and waits in the Outbox; minutes to the next attempt: ",
            static_cast<std::int32_t>(delayMs / kMinuteMs));
  return S_OK;
}

Result OutgoingMailReader::GiveUp(const std::string& entryId, const std::string& reason) {
  OpenedMail mail;
  Result result = OpenMail(service_, entryId, mail);
  if (result != S_OK) return result;
  UnsentMail unsent;
  // Subject and recipients for the notice are collected before the move, after which the message
  // may no longer be there to read.
  unsent.subject = ReadText(*mail.message, PR_SUBJECT).value_or("");
  std::vector<OutgoingRecipient> recipients;
  // A failure to read the recipients does not stop the return to Drafts; the notice then has an
  // empty TO text. Two TO recipients are joined as "a, b", while CC and BCC are left out.
  if (ReadRecipients(*mail.message, recipients) == S_OK) {
    for (const OutgoingRecipient& recipient : recipients) {
      if (recipient.kind != RecipientKind::kTo) continue;
      if (!unsent.to.empty()) unsent.to += ", ";
      unsent.to += recipient.address;
    }
  }
  result = mail.message->SetProps(NoRetry());
  if (result == S_OK) {
    result = MoveMessageToRole(*mail.store, *mail.message, mail.id, PR_CE_IPM_DRAFTS_ENTRYID);
  }
  // Without the move there is no notice, since the mail would not be in Drafts as one given up.
  if (result != S_OK) {
    logNumber("A mail given up could not be put back into Drafts: ", result);
    return result;
  }
  logPair("A mail was given up and went back to Drafts: ", reason);
  // The mail is already in Drafts here, so a failure returned from this point concerns the notice
  // alone.
  result = WriteSendNotice(*mail.store, unsent, reason);
  if (result != S_OK) logNumber("The notice of a mail given up could not be written: ", result);
  return result;
}

int OutgoingMailReader::ReleaseMailLeftInOutbox() {
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  std::unique_ptr<IMapiFolder> outbox;
  std::unique_ptr<ITable> table;
  // If the Outbox cannot be listed, nothing is released and the result is 0, the same as for an
  // Outbox with no marked mail.
  if (OpenClientStore(service_, session, store) != S_OK ||
      OpenStoreFolder(*store, PR_IPM_OUTBOX_ENTRYID, outbox) != S_OK ||
      outbox->GetContentsTable(table) != S_OK || table->SetColumns({PR_ENTRYID}) != S_OK) {
    return 0;
  }
  // The IDs are gathered first and the messages changed afterwards, so no change to a message
  // falls into the walk over the table. A failing query ends the walk, and the IDs found up to
  // then are still handled.
  std::vector<EntryId> left;
  std::vector<PropRow> rows;
  while (table->QueryRows(1, rows) == S_OK && rows.size() == 1) {
    left.push_back(rows[0][0].AsBinary());
  }
  int released = 0;
  for (const EntryId& id : left) {
    std::unique_ptr<IMessage> message;
    // Mail that cannot be opened or does not carry the mark is passed over without being counted,
    // so one bad message does not hold up the rest.
    if (store->OpenMessage(id, message) != S_OK ||
        ReadLong(*message, PROP_HANDED_TO_SERVICE) != 1) {
      continue;
    }
    // Only the handed-over mark changes. The stored Message-ID and the retry marks remain, so a
    // waiting time set by an earlier failure still applies.
    const Result cleared = message->SetProps({PropValue::Long(PROP_HANDED_TO_SERVICE, 0)});
    if (cleared != S_OK) {
      logNumber("A mail an earlier run was sending could not be queued again: ", cleared);
      continue;
    }
    ++released;
  }
  if (released > 0) {
    logNumber("Mail an earlier run was sending waits in the Outbox to be sent again: ", released);
  }
  return released;
}

}  // namespace orv
