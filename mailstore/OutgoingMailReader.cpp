#include "mailstore/OutgoingMailReader.h"

#include <string_view>

#include "base/Log.h"
#include "base/Utf8.h"
#include "base/XmlElements.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailProps.h"
#include "mailstore/MailTime.h"
#include "platform/Clock.h"
#include "store/EntryId.h"
#include "transport/StreamBuffer.h"

namespace orv {
namespace {

constexpr int kPartBlockBytes = 2048;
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

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string CutAt(std::string_view text, std::size_t maxBytes) {
  return std::string(text.substr(0, Utf8CutBefore(text, maxBytes)));
}

// A name goes between double quotes: a quote inside it would end them
// early and split the list there, so it becomes an apostrophe.
std::string QuotableName(std::string_view name) {
  std::string quotable(name);
  for (char& c : quotable) {
    if (c == '"') c = '\'';
  }
  return quotable;
}

// The TO, CC and BCC lists: entries "\"NAME\" <ADDRESS>" (no name: just
// "<ADDRESS>") joined with ",".
struct RecipientLists {
  std::string to, cc, bcc;
};

void Append(std::string& list, std::string_view name, std::string_view address) {
  if (!list.empty()) list += ',';
  if (!name.empty()) {
    list += '"';
    list += QuotableName(name);
    list += "\" ";
  }
  list += '<';
  list += address;
  list += '>';
}

Result ReadRecipients(IMessage& message, RecipientLists& lists) {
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
    std::string* list = nullptr;
    switch (row[0].AsLong()) {
      case MAPI_TO:
        list = &lists.to;
        break;
      case MAPI_CC:
        list = &lists.cc;
        break;
      case MAPI_BCC:
        list = &lists.bcc;
        break;
      default:
        continue;
    }
    const std::string name =
        row[1].Holds(PR_DISPLAY_NAME) ? CutAt(Trimmed(row[1].AsText()), kSendAddressBytes) : "";
    const std::string address =
        row[2].Holds(PR_EMAIL_ADDRESS) ? CutAt(Trimmed(row[2].AsText()), kSendAddressBytes) : "";
    Append(*list, name, address);
  }
  return result;
}

// Reads a whole stream property into a part's buffer. Unlike ReadStream a
// missing property is a failure: an attachment without data is not sent.
Result ReadPartData(IMapiProp& object, PropTag tag, std::unique_ptr<StreamBuffer>& data) {
  std::unique_ptr<IPropertyStream> stream;
  Result result = object.OpenProperty(tag, StreamAccess::kRead, stream);
  if (result != S_OK) return result;
  data = std::make_unique<StreamBuffer>(kPartBlockBytes);
  if (data->Status() != S_OK) return E_OUTOFMEMORY;
  char piece[kReadPieceBytes];
  for (;;) {
    std::size_t read = 0;
    result = stream->Read(piece, sizeof(piece), read);
    if (result != S_OK) return result;
    if (read == 0) return S_OK;
    if (data->Write(piece, static_cast<int>(read)) != static_cast<int>(read)) return E_OUTOFMEMORY;
  }
}

Result AppendPart(std::vector<PartRecord>& parts, std::unique_ptr<StreamBuffer> data,
                  std::uint16_t index) {
  if (data->size() > static_cast<std::int64_t>(UINT32_MAX)) return MAPI_E_TOO_BIG;
  PartRecord part;
  part.type = kPartTypeBinary;
  part.index = index;
  part.length = static_cast<std::uint32_t>(data->size());
  part.data = std::move(data);
  parts.push_back(std::move(part));
  return S_OK;
}

// The attachments whose data could be read, as elements and parts from
// index 2 on; one that cannot be read is left out with a log line.
Result WriteAttachments(IMessage& message, tinyxml2::XMLElement* email, tinyxml2::XMLElement* head,
                        std::vector<PartRecord>& parts) {
  std::vector<std::int32_t> numbers;
  Result result = AttachmentNumbers(message, numbers);
  if (result != S_OK) return result;
  std::uint16_t index = 2;
  for (const std::int32_t number : numbers) {
    std::unique_ptr<IAttach> attach;
    std::unique_ptr<StreamBuffer> data;
    Result read = message.OpenAttach(number, attach);
    if (read == S_OK) read = ReadPartData(*attach, PR_ATTACH_DATA_BIN, data);
    if (read == E_OUTOFMEMORY) return read;
    if (read != S_OK) {
      logNumber("An attachment of a mail to send could not be read and is left out: ", read);
      continue;
    }
    std::vector<PropValue> values;
    (void)attach->GetProps({PR_ATTACH_FILENAME}, values);  // no name is an empty name
    const std::string fileName =
        values.size() == 1 && values[0].Holds(PR_ATTACH_FILENAME) ? values[0].AsText() : "";
    const auto length = static_cast<std::int64_t>(data->size());
    result = AppendPart(parts, std::move(data), index);
    if (result != S_OK) return result;
    tinyxml2::XMLElement* element = AppendElement(email, "attachment");
    element->SetAttribute("order", number);
    element->SetAttribute("index", index);
    tinyxml2::XMLElement* described = AppendElement(head, "attachment");
    described->SetAttribute("order", number);
    described->SetAttribute("filename", fileName.c_str());
    described->SetAttribute("length", length);
    ++index;
  }
  return S_OK;
}

}  // namespace

Result OutgoingMailReader::WriteSendRequest(tinyxml2::XMLElement* email,
                                            std::vector<PartRecord>& parts,
                                            const MailAccount& account,
                                            const std::string& entryId) {
  if (email == nullptr) return E_FAIL;
  OpenedMail mail;
  Result result = OpenMail(service_, entryId, mail);
  if (result == MAPI_E_NOT_FOUND) return result;
  if (result != S_OK) return E_FAIL;
  IMessage& message = *mail.message;
  EntryId outbox;
  const std::optional<Bytes> parent = ReadBinary(message, PR_PARENT_ENTRYID);
  if (RoleFolderId(*mail.store, PR_IPM_OUTBOX_ENTRYID, outbox) != S_OK || parent != outbox ||
      ReadLong(message, PROP_HANDED_TO_SERVICE) == 1) {
    return MAPI_E_NOT_FOUND;
  }

  RecipientLists lists;
  result = ReadRecipients(message, lists);
  if (result != S_OK) {
    logNumber("The recipients of a mail to send could not be read: ", result);
    return result;
  }
  if (lists.to.empty()) {
    logText("A mail to send has no TO recipient");
    return E_FAIL;
  }
  std::vector<PropValue> values;
  (void)message.GetProps({PR_SUBJECT}, values);  // no subject is an empty subject
  const std::string subject = values.size() == 1 && values[0].Holds(PR_SUBJECT)
                                  ? CutAt(values[0].AsText(), kSendSubjectBytes)
                                  : "";
  std::string from = "\"" + QuotableName(account.displayName) + "\" <" + account.address + ">";

  tinyxml2::XMLElement* head = AppendElement(email, "head");
  head->SetAttribute("account", account.address.c_str());
  head->SetAttribute("time", FormatMailTime().c_str());
  head->SetAttribute("subject", subject.c_str());
  head->SetAttribute("from", from.c_str());
  head->SetAttribute("to", lists.to.c_str());
  if (!lists.cc.empty()) head->SetAttribute("cc", lists.cc.c_str());
  if (!lists.bcc.empty()) head->SetAttribute("bcc", lists.bcc.c_str());

  std::unique_ptr<StreamBuffer> body;
  result = ReadPartData(message, PR_BODY, body);
  if (result == MAPI_E_NOT_FOUND) {
    body = std::make_unique<StreamBuffer>(kPartBlockBytes);
    result = body->Status() == S_OK ? S_OK : E_OUTOFMEMORY;
  }
  if (result != S_OK) return result;
  const auto bodyLength = static_cast<std::int64_t>(body->size());
  result = AppendPart(parts, std::move(body), 1);
  if (result != S_OK) return result;
  AppendElement(head, "body")->SetAttribute("length", bodyLength);
  AppendElement(email, "body")->SetAttribute("index", 1);

  result = WriteAttachments(message, email, head, parts);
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
  result = message.SetProps({PropValue::Long(PR_MESSAGE_FLAGS, MSGFLAG_FROMME),
                             PropValue::Long(PROP_HANDED_TO_SERVICE, 0),
                             PropValue::Time(PR_MESSAGE_DELIVERY_TIME, Clock().UtcNow()),
                             PropValue::Text(PR_SENDER_EMAIL_ADDRESS, sender)});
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
