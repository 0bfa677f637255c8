#include "sms/SMSHelper.h"

#include <array>
#include <functional>

#include "base/Log.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailTime.h"
#include "sms/SmsDigest.h"
#include "sms/SmsStore.h"
#include "sms/SmsTime.h"

namespace orv {

namespace {

struct SmsFolder {
  PropTag role;
  const char* wireName;
};

// The order in which the folders are walked and uploaded.
constexpr std::array<SmsFolder, 5> kSmsFolders{{
    {PR_CE_IPM_DRAFTS_ENTRYID, "draft"},
    {PR_CE_IPM_INBOX_ENTRYID, "in"},
    {PR_IPM_OUTBOX_ENTRYID, "out"},
    {PR_IPM_SENTMAIL_ENTRYID, "sent"},
    {PR_IPM_WASTEBASKET_ENTRYID, "recycle"},
}};

constexpr int kRowsPerQuery = 64;

std::string_view Trim(std::string_view text, std::string_view blanks) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A sender stored with a display name keeps its number in angle brackets.
std::string BareSender(const std::string& sender) {
  const auto open = sender.find('<');
  if (open == std::string::npos) return sender;
  const auto close = sender.find('>', open + 1);
  return sender.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// The text of a message: its subject, or its body when the subject is
// empty. A message header holds one line, so the store keeps a text with
// line breaks whole in the body beside the subject: a body beside a subject
// is the subject's text.
void ReadText(const PropValue& subject, const PropValue& body, std::string& text,
              SmsTextSource& source) {
  const bool hasSubject = subject.Holds(PR_SUBJECT) && !subject.AsText().empty();
  const bool hasBody = body.Holds(PR_BODY) && !body.AsText().empty();
  source = hasSubject ? SmsTextSource::kSubject : SmsTextSource::kBody;
  text = hasBody ? body.AsText() : hasSubject ? subject.AsText() : std::string();
}

// The numbers of the recipients of type To, joined with ",".
Result ReadRecipients(IMessage& message, std::string& to) {
  std::unique_ptr<ITable> table;
  Result result = message.GetRecipientTable(table);
  if (result == S_OK) result = table->SetColumns({PR_RECIPIENT_TYPE, PR_EMAIL_ADDRESS});
  std::string joined;
  for (std::vector<PropRow> rows; result == S_OK;) {
    result = table->QueryRows(kRowsPerQuery, rows);
    if (result != S_OK || rows.empty()) break;
    for (const PropRow& row : rows) {
      if (row.size() < 2 || row[0].AsLong() != MAPI_TO || !row[1].Holds(PR_EMAIL_ADDRESS)) continue;
      if (!joined.empty()) joined += ",";
      joined += Trim(row[1].AsText(), " \t\r\n\f\v");
    }
  }
  to = Trim(joined, " ");
  return result;
}

// One message of a contents-table row: PR_ENTRYID, PR_SUBJECT,
// PR_SENDER_EMAIL_ADDRESS, PR_MESSAGE_DELIVERY_TIME, PR_BODY.
constexpr std::size_t kRowColumns = 5;

using MessageVisitor = std::function<Result(IMapiFolder&, const PropRow&)>;

Result VisitMessages(IMapiFolder& folder, const MessageVisitor& visit) {
  std::unique_ptr<ITable> contents;
  Result result = folder.GetContentsTable(contents);
  if (result == S_OK) {
    result = contents->SetColumns(
        {PR_ENTRYID, PR_SUBJECT, PR_SENDER_EMAIL_ADDRESS, PR_MESSAGE_DELIVERY_TIME, PR_BODY});
  }
  for (std::vector<PropRow> rows; result == S_OK;) {
    result = contents->QueryRows(kRowsPerQuery, rows);
    if (result != S_OK || rows.empty()) break;
    for (const PropRow& row : rows) {
      if (row.size() == kRowColumns && row[0].Holds(PR_ENTRYID)) result = visit(folder, row);
      if (result != S_OK) break;
    }
  }
  return result;
}

// Visits every message of `folder`, then of each of its subfolders (and
// theirs) the same way.
Result WalkFolder(IMsgStore& store, IMapiFolder& folder, const MessageVisitor& visit) {
  Result result = VisitMessages(folder, visit);
  std::unique_ptr<ITable> children;
  if (result == S_OK) result = folder.GetHierarchyTable(children);
  if (result == S_OK) result = children->SetColumns({PR_ENTRYID, PR_OBJECT_TYPE});
  for (std::vector<PropRow> rows; result == S_OK;) {
    result = children->QueryRows(kRowsPerQuery, rows);
    if (result != S_OK || rows.empty()) break;
    for (const PropRow& row : rows) {
      if (row.size() < 2 || !row[0].Holds(PR_ENTRYID)) continue;
      if (row[1].AsLong() != static_cast<std::int32_t>(MAPI_FOLDER)) continue;
      std::unique_ptr<IMapiFolder> child;
      if (store.OpenFolder(row[0].AsBinary(), child) != S_OK) continue;
      result = WalkFolder(store, *child, visit);
      if (result != S_OK) break;
    }
  }
  return result;
}

// The sender, text and digest of the message of `row`.
SmsRecord DigestOf(const PropRow& row) {
  SmsRecord record;
  record.from = BareSender(row[2].Holds(PR_SENDER_EMAIL_ADDRESS) ? row[2].AsText() : "");
  SmsTextSource source;
  ReadText(row[1], row[4], record.content, source);
  record.md5 = SmsDigest(record.from, record.content, source);
  return record;
}

}  // namespace

SMSHelper::SMSHelper(IMessageService& service, int biasMinutes)
    : service_(service), biasMinutes_(biasMinutes) {}

SMSHelper::~SMSHelper() {
  store_.reset();
  if (session_) static_cast<void>(session_->Logoff());  // nothing is left to save
}

Result SMSHelper::OpenSmsStore() {
  const Result result = orv::OpenSmsStore(service_, session_, store_);
  if (result == S_OK) return S_OK;
  logNumber("没有短信存储: ", result);
  return E_FAIL;
}

Result SMSHelper::CollectDigests(std::vector<std::string>& digests) {
  if (!store_) return E_FAIL;
  for (const SmsFolder& entry : kSmsFolders) {
    std::unique_ptr<IMapiFolder> folder;
    if (OpenStoreFolder(*store_, entry.role, folder) != S_OK) continue;
    const Result result = WalkFolder(*store_, *folder, [&](IMapiFolder&, const PropRow& row) {
      digests.push_back(DigestOf(row).md5);
      return S_OK;
    });
    if (result != S_OK) return result;
  }
  return S_OK;
}

Result SMSHelper::BuildBackup(const SmsBackupList& backedUp,
                              std::vector<SmsFolderRecords>& folders) {
  if (!store_) return E_FAIL;
  for (const SmsFolder& entry : kSmsFolders) {
    std::unique_ptr<IMapiFolder> folder;
    if (OpenStoreFolder(*store_, entry.role, folder) != S_OK) continue;
    SmsFolderRecords records{entry.wireName, {}};
    const Result result =
        WalkFolder(*store_, *folder, [&](IMapiFolder& parent, const PropRow& row) {
          SmsRecord record = DigestOf(row);
          if (backedUp.Contains(record.md5)) return S_OK;
          std::unique_ptr<IMessage> message;
          Result step = parent.OpenMessage(row[0].AsBinary(), message);
          if (step == S_OK) step = ReadRecipients(*message, record.to);
          if (step != S_OK) return step;
          if (row[3].Holds(PR_MESSAGE_DELIVERY_TIME)) {
            record.time = FormatSmsTime(row[3].AsTime(), biasMinutes_);
          }
          if (record.content.empty()) record.content = " ";
          records.messages.push_back(std::move(record));
          return S_OK;
        });
    if (result != S_OK) return result;
    if (!records.messages.empty()) folders.push_back(std::move(records));
  }
  return S_OK;
}

namespace {

// The folder a wire name restores into: one of the five, or a subfolder of
// the Inbox by that name.
Result OpenRestoreFolder(IMsgStore& store, const std::string& name,
                         std::unique_ptr<IMapiFolder>& folder) {
  for (const SmsFolder& entry : kSmsFolders) {
    if (name == entry.wireName) return OpenStoreFolder(store, entry.role, folder);
  }
  std::unique_ptr<IMapiFolder> inbox;
  const Result result = OpenStoreFolder(store, PR_CE_IPM_INBOX_ENTRYID, inbox);
  return result == S_OK ? inbox->CreateFolder(name, folder) : result;
}

Result WriteMessage(IMapiFolder& folder, const SmsRecord& record) {
  std::unique_ptr<IMessage> message;
  Result result = folder.CreateMessage(message);
  if (result != S_OK) return result;
  std::vector<PropValue> values;
  FileTime delivered = 0;
  if (!record.time.empty() && ParseMailTime(record.time, delivered)) {
    values.push_back(PropValue::Time(PR_MESSAGE_DELIVERY_TIME, delivered));
  }
  values.push_back(PropValue::Text(PR_SENDER_EMAIL_ADDRESS, record.from));
  if (!record.content.empty()) {
    values.push_back(PropValue::Text(PR_SUBJECT, record.content));
    values.push_back(PropValue::Text(PR_BODY, record.content));
  }
  result = message->SetProps(values);
  std::vector<Recipient> recipients;
  for (std::string_view rest = record.to; result == S_OK && !rest.empty();) {
    const auto comma = rest.find(',');
    const std::string_view number = Trim(rest.substr(0, comma), " ");
    if (!number.empty()) recipients.push_back({MAPI_TO, "", std::string(number), "SMS"});
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  if (result == S_OK && !recipients.empty()) result = message->ModifyRecipients(recipients);
  if (result == S_OK) result = message->SaveChanges();
  return result;
}

}  // namespace

Result SMSHelper::RestoreFolder(const std::string& folder, const std::vector<SmsRecord>& records) {
  if (!store_) return E_FAIL;
  std::unique_ptr<IMapiFolder> target;
  if (OpenRestoreFolder(*store_, folder, target) != S_OK || !target) return E_FAIL;
  for (const SmsRecord& record : records) {
    const Result result = WriteMessage(*target, record);
    if (result != S_OK) return result;
  }
  return S_OK;
}

}  // namespace orv
