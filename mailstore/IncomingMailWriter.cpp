#include "mailstore/IncomingMailWriter.h"

#include "base/Log.h"
#include "base/Utf8.h"
#include "mailstore/AddressList.h"
#include "mailstore/ClientStore.h"
#include "mailstore/DownloadRequests.h"
#include "mailstore/MailProps.h"
#include "mailstore/MailTexts.h"
#include "mailstore/MailTime.h"
#include "platform/Clock.h"
#include "store/MimeType.h"

namespace orv {
namespace {

constexpr int kCompleteDownload = 3;
constexpr std::int32_t kAlertRing = 0;
constexpr std::int32_t kAlertVibrate = 1;
constexpr std::int32_t kAlertRingAndVibrate = 2;

struct WriterSettings {
  std::int32_t download = 0;
  std::int32_t language = 0;
  std::int32_t alertType = 0;
  bool customRing = false;
  std::string ringFile;
};

WriterSettings CopySettings(Settings& settings) {
  auto s = settings.Lock();
  return {s->sync.download, s->language, s->system.alertType, s->system.customRing,
          s->system.ringFile};
}

// A body piece as UTF-8 text, without a character that the piece cuts off
// at its end: the next fetch starts at the UTF-8 length of what is stored,
// so it asks for that character again from its first byte. Bytes that are
// not UTF-8, and NULs, become "?" one for one: the stored body is valid for
// its utf-8 label and keeps the length that the next position counts.
std::string BodyText(const std::string& bytes, bool utf8) {
  std::string text;
  if (utf8) {
    text = bytes.substr(0, CompleteUtf8Length(bytes));
  } else {
    std::size_t used = 0;
    text = Utf16LeToUtf8(bytes, used);
  }
  ReplaceMalformedUtf8(text, '?');
  return text;
}

// A name N with address A gives "N"<A>; without a name the bare address is used. When both are
// empty the result is empty, which WriteHead takes as no sender.
std::string SenderText(const MailAddress& sender) {
  if (sender.name.empty()) return sender.address;
  return "\"" + sender.name + "\"<" + sender.address + ">";
}

// The recipients of the lists, in the order to, cc, bcc; empty entries
// carry nothing and are left out.
std::vector<Recipient> RecipientsOf(const IncomingMail& mail) {
  std::vector<Recipient> recipients;
  std::size_t leftOut = 0;
  const std::pair<const std::optional<std::string>*, std::int32_t> lists[] = {
      {&mail.to, MAPI_TO}, {&mail.cc, MAPI_CC}, {&mail.bcc, MAPI_BCC}};
  for (const auto& [list, type] : lists) {
    if (!*list) continue;
    for (MailAddress& entry : ParseAddressList(**list)) {
      if (entry.name.empty() && entry.address.empty()) continue;
      // The limit covers the three lists together. With 999 `to` entries and 3 `cc` entries, one
      // `cc` entry is kept and two are counted as left out.
      if (recipients.size() >= kMaxRecipients) {
        ++leftOut;
        continue;
      }
      recipients.push_back({type, std::move(entry.name), std::move(entry.address), "SMTP"});
    }
  }
  if (leftOut > 0) {
    logNumber("Recipients of a received mail beyond the limit were left out: ",
              static_cast<std::int32_t>(leftOut));
  }
  return recipients;
}

Result WriteHead(IMessage& message, const IncomingMail& mail) {
  FileTime time = 0;
  std::optional<int> zone;
  if (!ParseMailTime(mail.time, time, &zone)) {
    logPair("The time of a received mail could not be read, the time of receipt is used: ",
            mail.time);
    time = Clock().UtcNow();
  }
  std::vector<PropValue> values;
  if (mail.identity) values.push_back(PropValue::Long(PROP_SERVICE_MAIL_ID, *mail.identity));
  values.push_back(PropValue::Time(PR_MESSAGE_DELIVERY_TIME, time));
  if (mail.timeZoneKept && zone) values.push_back(PropValue::Long(PROP_DATE_ZONE, *zone));
  values.push_back(PropValue::Time(PROP_STORED_TIME, Clock().UtcNow()));
  values.push_back(PropValue::Text(PR_SUBJECT, mail.subject));
  if (mail.from) {
    const std::vector<MailAddress> senders = ParseAddressList(*mail.from);
    const std::string sender = SenderText(senders.front());
    if (!sender.empty()) values.push_back(PropValue::Text(PR_SENDER_EMAIL_ADDRESS, sender));
  }
  const std::pair<PropTag, const std::string*> threading[] = {
      {PR_INTERNET_MESSAGE_ID, &mail.messageId},
      {PR_IN_REPLY_TO_ID, &mail.inReplyTo},
      {PR_INTERNET_REFERENCES, &mail.references},
      {PROP_REPLY_TO, &mail.replyTo},
      {PROP_LIST_ID, &mail.listId},
      {PROP_LIST_POST, &mail.listPost}};
  for (const auto& [tag, text] : threading) {
    if (!text->empty()) values.push_back(PropValue::Text(tag, *text));
  }
  // Unread and received.
  values.push_back(PropValue::Long(PR_MESSAGE_FLAGS, 0));
  Result result = message.SetProps(values);
  if (result == S_OK) result = message.ModifyRecipients(RecipientsOf(mail));
  return result;
}

Result WriteBody(IMessage& message, const IncomingMail& mail, std::int32_t language) {
  std::optional<std::string> text;
  if (mail.body) text = BodyText(*mail.body, mail.bodyUtf8);
  if (!text && !mail.bodyAnnounced) return S_OK;
  std::optional<std::int32_t> full = mail.bodyLength;
  if (!full && text) full = static_cast<std::int32_t>(text->size());
  if (text) {
    const Result written = WriteStream(message, PR_BODY, *text);
    if (written != S_OK) return written;
  }
  if (!full) return S_OK;
  const std::size_t held = text ? text->size() : 0;
  std::vector<PropValue> values{PropValue::Long(PROP_BODY_FULL_LENGTH, *full)};
  if (held < static_cast<std::size_t>(*full)) {
    values.push_back(PropValue::Long(PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE));
    values.push_back(PropValue::Text(
        PROP_BODY_MARKER, IncompleteBodyMarker(language, static_cast<std::int64_t>(*full) -
                                                             static_cast<std::int64_t>(held))));
  }
  return message.SetProps(values);
}

Result WriteAttachment(IMessage& message, const IncomingAttachment& attachment,
                       std::int32_t language) {
  std::int32_t number = 0;
  std::unique_ptr<IAttach> attach;
  Result result = message.CreateAttach(number, attach);
  if (result != S_OK) return result;
  std::vector<PropValue> described{PropValue::Long(PR_ATTACH_METHOD, ATTACH_BY_VALUE)};
  if (!attachment.fileName.empty()) {
    described.push_back(PropValue::Text(PR_ATTACH_FILENAME, attachment.fileName));
  }
  if (!attachment.summary.empty()) {
    described.push_back(PropValue::Text(PR_ATTACH_TRANSPORT_NAME, attachment.summary));
  }
  if (!attachment.contentType.empty()) {
    described.push_back(PropValue::Text(PR_ATTACH_MIME_TAG, attachment.contentType));
  }
  const std::size_t arrived = attachment.data ? attachment.data->size() : 0;
  if (arrived < static_cast<std::size_t>(attachment.length)) {
    const std::string type = attachment.contentType.empty()
                                 ? mime::TypeOfFileName(attachment.fileName)
                                 : attachment.contentType;
    described.push_back(PropValue::Text(
        PROP_ATTACH_NOTE,
        PendingAttachmentNote(language, attachment.fileName, type, attachment.length)));
  }
  result = attach->SetProps(described);
  if (result == S_OK && attachment.data) {
    result = WriteStream(*attach, PR_ATTACH_DATA_BIN, *attachment.data);
  }
  if (result != S_OK) return result;
  const std::size_t held = attachment.data ? attachment.data->size() : 0;
  const bool incomplete = held < static_cast<std::size_t>(attachment.length);
  return attach->SetProps(
      {PropValue::Long(PROP_ATTACH_ORDER, attachment.order),
       PropValue::Long(PR_ATTACH_SIZE, attachment.length),
       PropValue::Long(PROP_ATTACH_STATUS,
                       ATTACH_STATUS_CLIENT | (incomplete ? ATTACH_STATUS_INCOMPLETE : 0))});
}

Result WriteContent(IMessage& message, const IncomingMail& mail, std::int32_t language) {
  Result result = WriteHead(message, mail);
  if (result == S_OK) result = WriteBody(message, mail, language);
  for (const IncomingAttachment& attachment : mail.attachments) {
    if (result == S_OK) result = WriteAttachment(message, attachment, language);
  }
  if (mail.attachmentsLeftOut > 0) {
    logNumber("Attachments of a received mail without a valid order or length were left out: ",
              static_cast<std::int32_t>(mail.attachmentsLeftOut));
  }
  return result == S_OK ? message.SaveChanges() : result;
}

// In complete-download mode the listener fetches what is still missing by
// itself: the attachments still incomplete get the download-wanted bit
// once the mail is saved, so that the change reaches the listener.
void MarkIncompleteAttachmentsWanted(IMessage& message) {
  std::vector<std::int32_t> numbers;
  if (AttachmentNumbers(message, numbers) != S_OK) return;
  for (const std::int32_t number : numbers) {
    std::unique_ptr<IAttach> attach;
    if (message.OpenAttach(number, attach) != S_OK) continue;
    // An attachment without a readable status counts as 0, that is as not incomplete, and is
    // passed over.
    const std::int32_t status = ReadLong(*attach, PROP_ATTACH_STATUS).value_or(0);
    if ((status & ATTACH_STATUS_INCOMPLETE) == 0) continue;
    if (ChangeBits(*attach, PROP_ATTACH_STATUS, ATTACH_STATUS_DOWNLOAD_WANTED, 0) != S_OK) {
      logText("An attachment of a received mail could not be marked for download");
    }
  }
}

// Type 2 both rings and vibrates, and a value outside 0 to 2 does neither.
void RaiseAlert(IMailAlert& alert, const WriterSettings& settings) {
  const std::int32_t type = settings.alertType;
  if (type == kAlertRing || type == kAlertRingAndVibrate) {
    alert.PlayAlert({settings.customRing, settings.ringFile});
  }
  if (type == kAlertVibrate || type == kAlertRingAndVibrate) alert.Vibrate();
}

// The Inbox is needed in both cases, as the RSS folder is its child. CreateFolder is called for
// each RSS mail, not just the first.
Result OpenTargetFolder(IMsgStore& store, bool rss, std::unique_ptr<IMapiFolder>& folder) {
  std::unique_ptr<IMapiFolder> inbox;
  const Result result = OpenStoreFolder(store, PR_CE_IPM_INBOX_ENTRYID, inbox);
  if (result != S_OK || !rss) {
    folder = std::move(inbox);
    return result;
  }
  return inbox->CreateFolder(kRssFolderName, folder);
}

// The client store as one call of the writer holds it: opened when the call
// starts, released when it ends.
struct OpenedStore {
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  std::unique_ptr<IMessage> message;  // when the call writes to a stored message
};

// Opens the message that entry-ID text names, with the ID's last four bytes
// set to zero as the store's own IDs have them. A store that cannot be
// opened gives its own code.
Result OpenStoredMessage(IMessageService& service, const std::string& entryId,
                         OpenedStore& opened) {
  Result result = OpenClientStore(service, opened.session, opened.store);
  if (result != S_OK) return result;
  EntryId id;
  if (!EntryIdFromText(entryId, id)) return MAPI_E_INVALID_ENTRYID;
  for (std::size_t i = id.size() >= 4 ? id.size() - 4 : 0; i < id.size(); ++i) id[i] = 0;
  return opened.store->OpenMessage(id, opened.message);
}

}  // namespace

Result IncomingMailWriter::WriteNewMail(const IncomingMail& mail, bool rss) {
  const WriterSettings settings = CopySettings(settings_);
  OpenedStore opened;
  Result result = OpenClientStore(service_, opened.session, opened.store);
  if (result != S_OK) return result;
  std::unique_ptr<IMapiFolder> folder;
  result = OpenTargetFolder(*opened.store, rss, folder);
  if (result != S_OK) return result;
  if (!mail.hasHead) return S_OK;
  // A mail fetched again after the store took it (the program ended before
  // its fetch was recorded as done) is not written a second time.
  if (mail.identity) {
    EntryId held;
    result = opened.store->FindMessage(PROP_SERVICE_MAIL_ID, *mail.identity, held);
    if (result == S_OK) {
      logNumber("A new mail that the store holds already is not written again: ", *mail.identity);
      return S_OK;
    }
    if (result != MAPI_E_NOT_FOUND) return result;
  }
  std::unique_ptr<IMessage> message;
  result = folder->CreateMessage(message);
  if (result != S_OK) return result;
  std::vector<PropValue> id;
  result = message->GetProps({PR_ENTRYID}, id);
  if (result != S_OK) return result;
  result = WriteContent(*message, mail, settings.language);
  if (result != S_OK) {
    // The caller logs the failure returned here, once; the removal's own
    // result is not a second failure to report.
    static_cast<void>(folder->DeleteMessages({id[0].AsBinary()}));
    return result;
  }
  if (settings.download == kCompleteDownload) MarkIncompleteAttachmentsWanted(*message);
  RaiseAlert(alert_, settings);
  if (observer_) {
    StoredMailNotice notice{"", mail.from.value_or(""), mail.subject};
    std::vector<PropValue> file;
    // A store without files has no path to give; the notice goes without.
    if (message->GetProps({PROP_MESSAGE_FILE}, file) == S_OK) notice.path = file[0].AsText();
    observer_(notice);
  }
  return S_OK;
}

Result IncomingMailWriter::AppendBody(const std::string& entryId, std::uint32_t position,
                                      const BodyPiece& piece) {
  OpenedStore opened;
  Result result = OpenStoredMessage(service_, entryId, opened);
  if (result != S_OK) return result;
  IMessage* message = opened.message.get();
  std::string body;
  result = ReadStream(*message, PR_BODY, body);
  if (result != S_OK) return result;
  const std::optional<std::int32_t> full = ReadLong(*message, PROP_BODY_FULL_LENGTH);
  const std::string text = BodyText(piece.bytes, piece.utf8);
  // Stored twice, or from the wrong place, the text would corrupt the body.
  if (body.size() != position ||
      (full && body.size() + text.size() > static_cast<std::size_t>(std::max(*full, 0)))) {
    logText("A piece of a body that does not follow on from the stored text was not stored");
    return MAPI_E_CORRUPT_DATA;
  }
  body += text;
  const std::int64_t missing =
      full ? static_cast<std::int64_t>(std::max(*full, 0)) - static_cast<std::int64_t>(body.size())
           : 0;
  // The marker says what is still missing, or goes with the rest.
  const std::int32_t language = CopySettings(settings_).language;
  result = WriteStream(*message, PR_BODY, body);
  if (result == S_OK) {
    result = message->SetProps({PropValue::Text(
        PROP_BODY_MARKER, missing > 0 ? IncompleteBodyMarker(language, missing) : "")});
  }
  if (result == S_OK) result = message->SaveChanges();
  if (result != S_OK) return result;
  if (!full) return E_FAIL;
  const bool incomplete = missing > 0;
  return message->SetProps(
      {PropValue::Long(PR_MSG_STATUS, incomplete ? MSGSTATUS_BODY_INCOMPLETE : 0)});
}

Result IncomingMailWriter::AppendAttachmentChunk(const std::string& entryId, std::int32_t order,
                                                 std::uint32_t position, const std::string& bytes,
                                                 AttachmentProgress& progress) {
  progress = {};
  if (order < 1) return E_FAIL;
  OpenedStore opened;
  Result result = OpenStoredMessage(service_, entryId, opened);
  if (result != S_OK) return result;
  IMessage* message = opened.message.get();
  std::unique_ptr<IAttach> attach;
  if (OpenAttachmentByOrder(*message, order, attach) != S_OK) return E_FAIL;
  const std::int32_t size = std::max(ReadLong(*attach, PR_ATTACH_SIZE).value_or(0), 0);
  std::uint64_t stored = 0;
  result = StreamSize(*attach, PR_ATTACH_DATA_BIN, stored);
  if (result != S_OK) return result;
  // A piece that does not follow on from what is held (a second request for
  // the same range) would corrupt the data: it is not stored.
  if (stored == position) {
    std::unique_ptr<IPropertyStream> stream;
    result = attach->OpenProperty(PR_ATTACH_DATA_BIN, StreamAccess::kCreateModify, stream);
    std::uint64_t end = 0;
    if (result == S_OK) result = stream->Seek(0, SeekOrigin::kEnd, end);
    std::size_t written = 0;
    if (result == S_OK) result = stream->Write(bytes.data(), bytes.size(), written);
    if (result == S_OK && written != bytes.size()) result = E_FAIL;
    if (result == S_OK) result = stream->Commit();
    if (result == S_OK) {
      result = attach->SetProps({PropValue::Long(PR_ATTACH_METHOD, ATTACH_BY_VALUE),
                                 PropValue::Long(PR_ATTACH_SIZE, size)});
    }
    if (result != S_OK) return result;
    stored = end + bytes.size();
    progress.appended = static_cast<std::uint32_t>(bytes.size());
  }
  progress.fullSize = static_cast<std::uint32_t>(size);
  progress.stored = static_cast<std::uint32_t>(stored);
  if (stored >= static_cast<std::uint64_t>(size)) {
    result = attach->SetProps({PropValue::Long(PROP_ATTACH_STATUS, 0)});
    if (result == S_OK)
      result = ChangeBits(*message, PR_MSG_STATUS, 0, MSGSTATUS_ATTACHMENT_PENDING);
    progress.complete = result == S_OK;
  }
  attach.reset();
  const Result saved = message->SaveChanges();
  return result != S_OK ? result : saved;
}

Result IncomingMailWriter::DownloadCut(const std::string& entryId, std::int32_t order) {
  OpenedStore opened;
  Result result = OpenStoredMessage(service_, entryId, opened);
  if (result != S_OK) return result;
  IMessage* message = opened.message.get();
  const FileTime now = Clock().UtcNow();
  if (order == 0) {
    const std::int32_t status = ReadLong(*message, PR_MSG_STATUS).value_or(0);
    if ((status & MSGSTATUS_BODY_FETCH_REQUESTED) == 0) return S_OK;
    std::vector<PropValue> values = UnfinishedDownloadValues(*message, now);
    values.push_back(PropValue::Long(PR_MSG_STATUS, status & ~MSGSTATUS_BODY_FETCH_REQUESTED));
    return message->SetProps(values);
  }
  std::unique_ptr<IAttach> attach;
  result = OpenAttachmentByOrder(*message, order, attach);
  if (result != S_OK) return result;
  const std::int32_t status = ReadLong(*attach, PROP_ATTACH_STATUS).value_or(0);
  if ((status & ATTACH_STATUS_FETCH_REQUESTED) == 0) return S_OK;
  std::vector<PropValue> values = UnfinishedDownloadValues(*attach, now);
  values.push_back(PropValue::Long(PROP_ATTACH_STATUS, status & ~ATTACH_STATUS_FETCH_REQUESTED));
  return attach->SetProps(values);
}

}  // namespace orv
