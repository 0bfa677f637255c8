#include "mailstore/OutgoingMailReader.h"

#include <algorithm>
#include <string_view>

#include "base/Log.h"
#include "base/Utf8.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailProps.h"
#include "platform/Clock.h"
#include "store/EntryId.h"

namespace orv {
namespace {

constexpr std::size_t kReadPieceBytes = 4096;

// The message of `entryId` in the client store; the session and the store
// stay open for the caller.
struct OpenedMail {
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  std::unique_ptr<IMessage> message;
  EntryId id;
};

Result OpenMail(IMessageService& service, const std::string& entryId, OpenedMail& mail) {
  if (!EntryIdFromText(entryId, mail.id)) return E_FAIL;
  Result result = OpenClientStore(service, mail.session, mail.store);
  if (result == S_OK) result = mail.store->OpenMessage(mail.id, mail.message);
  return result;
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
    result = table->QueryRows(1, rows);
    if (result != S_OK || rows.empty()) break;
    const PropRow& row = rows[0];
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
    if (read == E_OUTOFMEMORY) return read;
    if (read != S_OK) {
      logNumber("An attachment of a mail to send could not be read and is left out: ", read);
      continue;
    }
    std::vector<PropValue> values;
    // A missing file name is sent as an empty one.
    static_cast<void>(attach->GetProps({PR_ATTACH_FILENAME}, values));
    if (values.size() == 1 && values[0].Holds(PR_ATTACH_FILENAME)) {
      attachment.fileName = values[0].AsText();
    }
    attachments.push_back(std::move(attachment));
  }
  return S_OK;
}

}  // namespace

Result OutgoingMailReader::ReadMailToSend(const std::string& entryId, OutgoingMail& mail) {
  OpenedMail opened;
  Result result = OpenMail(service_, entryId, opened);
  if (result == MAPI_E_NOT_FOUND) return result;
  if (result != S_OK) return E_FAIL;
  IMessage& message = *opened.message;
  EntryId outbox;
  const std::optional<Bytes> parent = ReadBinary(message, PR_PARENT_ENTRYID);
  if (RoleFolderId(*opened.store, PR_IPM_OUTBOX_ENTRYID, outbox) != S_OK || parent != outbox ||
      ReadLong(message, PROP_HANDED_TO_SERVICE) == 1) {
    return MAPI_E_NOT_FOUND;
  }

  mail = {};
  result = ReadRecipients(message, mail.recipients);
  if (result != S_OK) {
    logNumber("The recipients of a mail to send could not be read: ", result);
    return result;
  }
  const auto isTo = [](const OutgoingRecipient& r) { return r.kind == RecipientKind::kTo; };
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
  return message.SetProps({PropValue::Long(PROP_HANDED_TO_SERVICE, 1)});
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
  result = message.SetProps(
      {PropValue::Long(PR_MESSAGE_FLAGS, MSGFLAG_FROMME),
       PropValue::Long(PROP_HANDED_TO_SERVICE, 0), PropValue::Time(PR_MESSAGE_DELIVERY_TIME, now),
       PropValue::Time(PROP_STORED_TIME, now), PropValue::Text(PR_SENDER_EMAIL_ADDRESS, sender)});
  if (result == S_OK) result = message.SaveChanges();
  if (result != S_OK) return result;
  if (keep) return MoveMessageToRole(*mail.store, message, mail.id, PR_IPM_SENTMAIL_ENTRYID);
  const std::optional<Bytes> parentId = ReadBinary(message, PR_PARENT_ENTRYID);
  std::unique_ptr<IMapiFolder> parent;
  result = parentId ? mail.store->OpenFolder(*parentId, parent) : MAPI_E_NOT_FOUND;
  mail.message.reset();
  return result == S_OK ? parent->DeleteMessages({mail.id}) : result;
}

Result OutgoingMailReader::ReturnMailToDrafts(const std::string& entryId) {
  OpenedMail mail;
  Result result = OpenMail(service_, entryId, mail);
  if (result == S_OK) result = mail.message->SetProps({PropValue::Long(PROP_HANDED_TO_SERVICE, 0)});
  if (result == S_OK) {
    result = MoveMessageToRole(*mail.store, *mail.message, mail.id, PR_CE_IPM_DRAFTS_ENTRYID);
  }
  if (result != S_OK)
    logNumber("A mail that was not sent could not be put back into Drafts: ", result);
  return result;
}

int OutgoingMailReader::ReturnMailLeftInOutbox() {
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  std::unique_ptr<IMapiFolder> outbox;
  std::unique_ptr<ITable> table;
  if (OpenClientStore(service_, session, store) != S_OK ||
      OpenStoreFolder(*store, PR_IPM_OUTBOX_ENTRYID, outbox) != S_OK ||
      outbox->GetContentsTable(table) != S_OK || table->SetColumns({PR_ENTRYID}) != S_OK) {
    return 0;
  }
  std::vector<EntryId> left;
  std::vector<PropRow> rows;
  while (table->QueryRows(1, rows) == S_OK && rows.size() == 1) {
    left.push_back(rows[0][0].AsBinary());
  }
  int returned = 0;
  for (const EntryId& id : left) returned += ReturnMailToDrafts(EntryIdToText(id)) == S_OK;
  if (returned > 0) {
    logNumber("Mail an earlier run left in the Outbox went back to Drafts: ", returned);
  }
  return returned;
}

}  // namespace orv
