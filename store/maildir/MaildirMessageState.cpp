/*
 * Holds the state behind an open message: it parses the file, decides where each property lives,
 * and saves. Reads combine the parsed content, the index properties and the flags in the file
 * name. Writes go to content and changed, to the index, or to pendingProps while the index has no
 * place for them. A save writes a whole temporary file, puts it in place, and only then updates
 * the index; Saved then drops the parsed content so that it is read anew. Data of incomplete
 * attachments gathers in part files until a save takes it into the message. Apart from the
 * destructor, the methods expect the caller to hold the core's mutex.
 */
#include "store/maildir/MaildirMessageState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Log.h"
#include "platform/Clock.h"
#include "store/maildir/MaildirFiles.h"

namespace orv {
namespace {

// Mail in these two folders counts as unsent and from me by default; a new message in the first is
// also announced as moved.
constexpr char kOutbox[] = ".Outbox";
constexpr char kDrafts[] = ".Drafts";

// Gives nullopt both for a property that is not stored and for a stored value that does not hold
// this tag, so the caller chooses the default with value_or.
std::optional<std::int32_t> StoredLong(const StoredProps& stored, std::int32_t level, PropTag tag) {
  const auto found = stored.find({level, tag});
  if (found == stored.end() || !found->second.Holds(tag)) return std::nullopt;
  return found->second.AsLong();
}

// An empty text is still a value; only an absent one becomes an error.
PropValue TextOr(PropTag tag, const std::optional<std::string>& text) {
  return text ? PropValue::Text(tag, *text) : PropValue::Error(tag);
}

// The threading header each property stands for.
std::optional<std::string>* ThreadingField(MimeThreading& threading, PropTag tag) {
  // The result points into the caller's object and is valid only as long as that is. The null
  // answer is also how callers learn that a tag is no threading header, so reading, writing and
  // IsFileProperty all depend on this one list.
  switch (tag) {
    case PR_IN_REPLY_TO_ID:
      return &threading.inReplyTo;
    case PR_INTERNET_REFERENCES:
      return &threading.references;
    case PROP_REPLY_TO:
      return &threading.replyTo;
    case PROP_LIST_ID:
      return &threading.listId;
    case PROP_LIST_POST:
      return &threading.listPost;
    default:
      return nullptr;
  }
}

// The content keeps IDs bare, and MessageValue puts the brackets back. A six-character ID with
// brackets comes back with four characters, one without them unchanged. The size test stands first
// because front and back need a string that is not empty.
std::string WithoutBrackets(std::string id) {
  if (id.size() >= 2 && id.front() == '<' && id.back() == '>') id = id.substr(1, id.size() - 2);
  return id;
}

// Gives -1 when the file is missing or cannot be examined, which keeps it apart from an empty file
// and below any announced size of 0 or more.
std::int64_t FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

Result WriteWholeFile(const std::string& path, const Bytes& data) {
  // Truncating lets a repeated save start over instead of adding to the bytes of an earlier
  // attempt.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return ResultFromErrno(errno);
  std::size_t done = 0;
  while (done < data.size()) {
    // One write may take less than it is offered: of 100 bytes perhaps 60, and the next round
    // offers the other 40 from offset 60. An interrupted call has written nothing and is repeated.
    const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      // Kept aside because close may change errno.
      const int error = errno;
      ::close(fd);
      return ResultFromErrno(error);
    }
    done += static_cast<std::size_t>(written);
  }
  // Success is reported only after the data is synced, since the message file that relies on it is
  // put in place afterwards.
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  return synced ? S_OK : ResultFromErrno(error);
}

}  // namespace

MaildirMessageState::~MaildirMessageState() {
  // The last holder may be a stream or table row released outside any call of the store, so the
  // lock is taken here. The mutex is recursive, so a release under the lock works too.
  std::lock_guard<std::recursive_mutex> guard(core->mutex());
  if (!Dirty()) return;
  // The last chance for unsaved edits. A destructor cannot return the failure, so it is logged.
  const Result result = Save();
  if (result != S_OK) logNumber("A message could not be saved when it was released: ", result);
  // Still new after the attempt means that no entry took over the identity, so the reservation is
  // given back.
  if (isNew) core->ReleaseIdentity(identity);
}

Result MaildirMessageState::Load() {
  if (loaded) return S_OK;
  if (isNew) {
    loaded = true;
    return S_OK;
  }
  const MaildirEntry* entry = core->Locate(identity);
  if (entry == nullptr) return MAPI_E_NOT_FOUND;
  const std::string path = core->PathOf(*entry);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // The file can vanish between Locate and open, which gets the same answer as a message that was
  // not found.
  if (fd < 0) return errno == ENOENT ? MAPI_E_NOT_FOUND : ResultFromErrno(errno);
  const Result result = MimeMessage::Parse(fd, mime);
  ::close(fd);
  if (result == MAPI_E_TOO_BIG) logPair("A message file larger than 64 MiB is not read: ", path);
  if (result != S_OK) return result;
  content = mime->ReadContent();
  // Filled in the order of the file, so that a position here is the attachment's number in mime,
  // in the index and in the part file's path.
  attachments.clear();
  for (const MimeAttachment& info : content.attachments) {
    Attachment attachment;
    attachment.info = info;
    attachments.push_back(std::move(attachment));
  }
  // Set last: after a failed load the next call tries again.
  loaded = true;
  return S_OK;
}

// Folder and flags are read from the disk as it is now: another program
// may have moved or renamed the file since the message was opened.
std::string MaildirMessageState::Folder() {
  if (isNew) return newFolder;
  const MaildirEntry* entry = core->Locate(identity);
  return entry != nullptr ? entry->folder : std::string();
}

std::string MaildirMessageState::Flags() {
  if (isNew) return newFlags;
  const MaildirEntry* entry = core->Locate(identity);
  return entry != nullptr ? entry->flags : std::string();
}

Result MaildirMessageState::ReadStored(StoredProps& props) {
  // Cleared first, so that a failed read cannot leave the caller with the values of an earlier
  // one.
  props.clear();
  if (!isNew) {
    const Result result = core->index().LoadProps(identity, props);
    if (result != S_OK) return result;
  }
  // Values waiting for a save replace index rows with the same key, so a caller reads back its own
  // latest write.
  for (const auto& [key, value] : pendingProps) props.insert_or_assign(key, value);
  return S_OK;
}

// An absent property is answered with an error value of its tag. Only tags that live in the file
// cause a Load, so the others work without parsing it.
PropValue MaildirMessageState::MessageValue(PropTag tag, const StoredProps& stored) {
  switch (tag) {
    case PR_ENTRYID:
      return PropValue::Binary(tag, core->MessageId(identity));
    case PR_PARENT_ENTRYID:
      return PropValue::Binary(tag, core->FolderId(Folder()));
    case PR_OBJECT_TYPE:
      return PropValue::Long(tag, MAPI_MESSAGE);
    case PR_MESSAGE_FLAGS: {
      const std::string folder = Folder();
      const std::int32_t fallback =
          folder == kOutbox || folder == kDrafts ? MSGFLAG_UNSENT | MSGFLAG_FROMME : 0;
      const std::int32_t flags = StoredLong(stored, kMessageLevel, tag).value_or(fallback);
      // The read bit always comes from S in the file name, whatever the index holds: stored flags
      // of 0 with S give MSGFLAG_READ, and without S the bit is off.
      return PropValue::Long(tag,
                             (flags & ~MSGFLAG_READ) | (HasFlag(Flags(), 'S') ? MSGFLAG_READ : 0));
    }
    case PR_MSG_STATUS: {
      const std::int32_t status = StoredLong(stored, kMessageLevel, tag).value_or(0);
      // F asks for the body only while the body is incomplete. Once it is complete,
      // AttachmentValue reads the same F as a request for the attachments.
      const bool requested = HasFlag(Flags(), 'F') && (status & MSGSTATUS_BODY_INCOMPLETE) != 0;
      return PropValue::Long(
          tag, (status & ~MSGSTATUS_REMOTE_DOWNLOAD) | (requested ? MSGSTATUS_REMOTE_DOWNLOAD : 0));
    }
    case PR_BODY_HTML:
      if (Load() != S_OK) return PropValue::Error(tag);
      return TextOr(tag, content.html);
    case PROP_MESSAGE_FILE: {
      const MaildirEntry* entry = isNew ? nullptr : core->Locate(identity);
      return entry != nullptr ? PropValue::Text(tag, core->PathOf(*entry)) : PropValue::Error(tag);
    }
    case PROP_BODY_MARKER:
      if (Load() != S_OK) return PropValue::Error(tag);
      return TextOr(tag, content.bodyMarker);
    case PR_INTERNET_MESSAGE_ID:
      if (Load() != S_OK || content.messageId.empty()) return PropValue::Error(tag);
      return PropValue::Text(tag, "<" + content.messageId + ">");
    case PR_IN_REPLY_TO_ID:
    case PR_INTERNET_REFERENCES:
    case PROP_REPLY_TO:
    case PROP_LIST_ID:
    case PROP_LIST_POST:
      if (Load() != S_OK) return PropValue::Error(tag);
      // The pointer is not null because the case labels above are the tags ThreadingField knows; a
      // tag added here must be added there as well.
      return TextOr(tag, *ThreadingField(content.threading, tag));
    case PR_SUBJECT:
    case PR_SENDER_EMAIL_ADDRESS:
    case PR_MESSAGE_DELIVERY_TIME:
    case PR_BODY: {
      if (Load() != S_OK) return PropValue::Error(tag);
      if (tag == PR_SUBJECT) return TextOr(tag, content.subject);
      if (tag == PR_SENDER_EMAIL_ADDRESS) return TextOr(tag, content.sender);
      if (tag == PR_BODY) return TextOr(tag, content.body);
      // Only the delivery time is left at this point.
      return content.date ? PropValue::Time(tag, *content.date) : PropValue::Error(tag);
    }
    default: {
      // Whatever has no case of its own is returned just as it was stored.
      const auto found = stored.find({kMessageLevel, tag});
      return found != stored.end() ? found->second : PropValue::Error(tag);
    }
  }
}

// The size the attachment will have when complete. A stored PR_ATTACH_SIZE wins, then the size
// noted in a pending attachment's place, then the length of the data itself. With 1000 stored and
// 400 bytes present the answer is 1000, and that gap is what marks an attachment as incomplete.
// Data that cannot be read counts as 0.
std::int64_t MaildirMessageState::AnnouncedSize(std::int32_t number, const StoredProps& stored) {
  if (const auto size = StoredLong(stored, number, PR_ATTACH_SIZE)) return *size;
  const Attachment& attachment = attachments[static_cast<std::size_t>(number)];
  if (attachment.info.pending) return attachment.info.pendingSize;
  Bytes data;
  return AttachmentBytes(number, data) == S_OK ? static_cast<std::int64_t>(data.size()) : 0;
}

Result MaildirMessageState::AttachmentBytes(std::int32_t number, Bytes& data) {
  const Attachment& attachment = attachments[static_cast<std::size_t>(number)];
  // Data set since the last load hides what the file holds.
  if (attachment.data) {
    data = *attachment.data;
    return S_OK;
  }
  // mime does not know an attachment that was only added in memory, so this must return before the
  // calls below use the number.
  if (attachment.added) return MAPI_E_NOT_FOUND;
  if (attachment.info.pending) {
    // Of a pending attachment, what has arrived so far (maybe nothing).
    data.clear();
    const std::string path = core->PartPath(identity, number);
    // No part file means that no piece has arrived yet, which is success with empty data.
    if (FileSize(path) < 0) return S_OK;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ResultFromErrno(errno);
    std::uint8_t buffer[64 * 1024];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof(buffer))) > 0)
      data.insert(data.end(), buffer, buffer + got);
    ::close(fd);
    // The loop ends both at the end of the file (0) and on an error (-1), so the last result tells
    // whether the data is whole.
    return got == 0 ? S_OK : MAPI_E_DISK_ERROR;
  }
  return mime->AttachmentData(static_cast<std::size_t>(number), data);
}

// The caller must have loaded the message and checked the number, as MaildirAttach::Ready does; it
// is used as an index unchecked.
PropValue MaildirMessageState::AttachmentValue(std::int32_t number, PropTag tag,
                                               const StoredProps& stored) {
  const Attachment& attachment = attachments[static_cast<std::size_t>(number)];
  auto textOrError = [&](const std::string& text) {
    // These texts are plain strings, so an empty one stands for an absent property.
    return text.empty() ? PropValue::Error(tag) : PropValue::Text(tag, text);
  };
  switch (tag) {
    case PR_ATTACH_NUM:
      return PropValue::Long(tag, number);
    case PR_OBJECT_TYPE:
      return PropValue::Long(tag, MAPI_ATTACH);
    case PR_ATTACH_FILENAME:
      return textOrError(attachment.info.fileName);
    case PR_ATTACH_TRANSPORT_NAME:
      return textOrError(attachment.info.description);
    case PR_ATTACH_MIME_TAG:
      return textOrError(attachment.info.contentType);
    case PROP_ATTACH_NOTE:
      // The note is shown only while data is still to come, and disappears as soon as the last
      // piece is committed.
      return attachment.info.pending && !attachment.completed ? textOrError(attachment.info.note)
                                                              : PropValue::Error(tag);
    case PR_ATTACH_METHOD:
      return PropValue::Long(tag, StoredLong(stored, number, tag).value_or(ATTACH_BY_VALUE));
    case PR_ATTACH_SIZE:
      return PropValue::Long(tag, static_cast<std::int32_t>(AnnouncedSize(number, stored)));
    case PROP_ATTACH_STATUS: {
      // With the body complete, the user's flag asks for every attachment
      // that is still incomplete.
      const std::int32_t body = StoredLong(stored, kMessageLevel, PR_MSG_STATUS).value_or(0);
      // The completed mark is set when the last piece arrives, while info.pending stays true until
      // the file is saved and read again, so both are needed.
      const bool incomplete = attachment.info.pending && !attachment.completed;
      const bool wanted =
          HasFlag(Flags(), 'F') && incomplete && (body & MSGSTATUS_BODY_INCOMPLETE) == 0;
      return PropValue::Long(tag, StoredLong(stored, number, tag).value_or(0) |
                                      (wanted ? ATTACH_STATUS_DOWNLOAD_WANTED : 0));
    }
    case PR_ATTACH_DATA_BIN: {
      Bytes data;
      return AttachmentBytes(number, data) == S_OK ? PropValue::Binary(tag, std::move(data))
                                                   : PropValue::Error(tag);
    }
    default: {
      // The key carries the attachment's number, so the same tag on the message or on another
      // attachment is not found here.
      const auto found = stored.find({number, tag});
      return found != stored.end() ? found->second : PropValue::Error(tag);
    }
  }
}

bool MaildirMessageState::IsFileProperty(PropTag tag) {
  // Serves only as something for ThreadingField to point into; just the null test matters.
  MimeThreading threading;
  return tag == PR_SUBJECT || tag == PR_SENDER_EMAIL_ADDRESS || tag == PR_MESSAGE_DELIVERY_TIME ||
         tag == PR_BODY || tag == PR_INTERNET_MESSAGE_ID || tag == PROP_BODY_MARKER ||
         ThreadingField(threading, tag) != nullptr;
}

// Sends one value to where it belongs: the content with a mark in changed, the text in flags, or
// Store. The stored properties are those from before the call. The caller applies the collected
// flags once, after the last value.
Result MaildirMessageState::ApplyMessageValue(const PropValue& value, const StoredProps& stored,
                                              std::string& flags) {
  const PropTag tag = value.tag();
  if (tag == PR_BODY_HTML || tag == PROP_MESSAGE_FILE) return MAPI_E_COMPUTED;
  if (IsFileProperty(tag)) {
    // A message keeps the Message-ID it was made with.
    if (tag == PR_INTERNET_MESSAGE_ID && !isNew) return MAPI_E_COMPUTED;
    if (tag == PR_INTERNET_MESSAGE_ID) content.messageId = WithoutBrackets(value.AsText());
    if (std::optional<std::string>* field = ThreadingField(content.threading, tag)) {
      *field = value.AsText();
    }
    if (tag == PR_SUBJECT) content.subject = value.AsText();
    if (tag == PR_SENDER_EMAIL_ADDRESS) content.sender = value.AsText();
    if (tag == PR_BODY) content.body = value.AsText();
    if (tag == PROP_BODY_MARKER) {
      // An empty marker removes it, so it then reads as absent; an empty subject or body stays an
      // empty text.
      content.bodyMarker =
          value.AsText().empty() ? std::nullopt : std::optional<std::string>(value.AsText());
    }
    if (tag == PR_MESSAGE_DELIVERY_TIME) content.date = value.AsTime();
    changed.insert(tag);
    return S_OK;
  }
  const std::int32_t bits = value.AsLong();
  if (tag == PR_MESSAGE_FLAGS) {
    // A sent mail of mine is stored as seen.
    const bool sent = (bits & MSGFLAG_FROMME) != 0 && (bits & MSGFLAG_UNSENT) == 0;
    // From me and no longer unsent sets S even without the read bit. A draft, from me but still
    // unsent, gets S only when the read bit is given.
    flags = WithFlag(flags, 'S', (bits & MSGFLAG_READ) != 0 || sent);
    return Store(kMessageLevel, PropValue::Long(tag, bits & ~MSGFLAG_READ));
  }
  if (tag == PR_MSG_STATUS) {
    // The download request is the Flagged flag; it ends when the body it
    // asked for is complete or the request is withdrawn.
    const bool wasIncomplete =
        (StoredLong(stored, kMessageLevel, tag).value_or(0) & MSGSTATUS_BODY_INCOMPLETE) != 0;
    // With the request bit, F is set. Without it F is removed only if the body was incomplete
    // before this call, because then F stood for that body. If the body was already complete, F
    // may be asking for attachments and is left alone.
    if ((bits & MSGSTATUS_REMOTE_DOWNLOAD) != 0) {
      flags = WithFlag(flags, 'F', true);
    } else if (wasIncomplete) {
      flags = WithFlag(flags, 'F', false);
    }
    return Store(kMessageLevel, PropValue::Long(tag, bits & ~MSGSTATUS_REMOTE_DOWNLOAD));
  }
  return Store(kMessageLevel, value);
}

Result MaildirMessageState::Store(std::int32_t attachment, const PropValue& value) {
  // A new message has no index row, and an added attachment has no number in the file yet, so
  // their values wait in memory for the save. The message level (-1) fails the range test and so
  // never indexes attachments.
  const bool pending =
      isNew || (attachment >= 0 && attachments[static_cast<std::size_t>(attachment)].added);
  if (pending) {
    pendingProps.insert_or_assign({attachment, value.tag()}, value);
    return S_OK;
  }
  return core->index().SetProp(identity, attachment, value);
}

Result MaildirMessageState::ChangeFlags(const MaildirFlagChange& change) {
  if (isNew) {
    // The collected letters later decide the first file name and whether the file goes to new or
    // cur.
    newFlags = ApplyFlagChange(newFlags, change);
    return S_OK;
  }
  return core->ChangeFlags(identity, change);
}

void MaildirMessageState::PartCommitted(std::int32_t number, std::uint64_t size) {
  StoredProps stored;
  // Without the stored properties the announced size is unknown, so the attachment stays
  // incomplete; its data is in the part file already.
  if (ReadStored(stored) != S_OK) return;
  // With 1000 bytes announced, a commit at 600 changes nothing here and one at 1000 marks the
  // attachment complete. Only completion needs a save, which moves the data from the part file
  // into the message.
  if (static_cast<std::int64_t>(size) >= AnnouncedSize(number, stored)) {
    attachments[static_cast<std::size_t>(number)].completed = true;
    changed.insert(PR_MESSAGE_ATTACHMENTS);
  }
}

// Copies what changed names into target. For an existing message target is a fresh parse of the
// file, so headers not edited here keep what another program wrote. The service numbers are the
// exception: they come from the index and are set on each save.
Result MaildirMessageState::ApplyContent(MimeMessage& target, const StoredProps& stored) {
  if (changed.count(PR_SUBJECT) != 0 && content.subject) target.SetSubject(*content.subject);
  if (changed.count(PR_SENDER_EMAIL_ADDRESS) != 0 && content.sender) {
    target.SetSender(*content.sender);
  }
  if (changed.count(PR_MESSAGE_DELIVERY_TIME) != 0 && content.date) {
    // A received mail's time keeps the zone it was written in, when known.
    const std::optional<std::int32_t> zone = StoredLong(stored, kMessageLevel, PROP_DATE_ZONE);
    // Both choices must have the same sign, so the stored zone is negated: 120 is passed as -120.
    target.SetDate(*content.date, zone ? -*zone : Clock().BiasMinutes());
  }
  if (changed.count(PR_MESSAGE_RECIPIENTS) != 0) target.SetRecipients(content.recipients);
  // Starts empty and takes only the changed headers, so the others are passed as unset.
  MimeThreading threading;
  for (const PropTag tag :
       {PR_IN_REPLY_TO_ID, PR_INTERNET_REFERENCES, PROP_REPLY_TO, PROP_LIST_ID, PROP_LIST_POST}) {
    if (changed.count(tag) != 0)
      *ThreadingField(threading, tag) = *ThreadingField(content.threading, tag);
  }
  target.SetThreading(threading);
  // Body and marker are set in one call, so a change of the marker alone passes the present body
  // along with it.
  if ((changed.count(PR_BODY) != 0 && content.body) || changed.count(PROP_BODY_MARKER) != 0) {
    target.SetBody(content.body.value_or(std::string()),
                   content.bodyMarker.value_or(std::string()));
  }
  target.SetServiceNumbers(StoredLong(stored, kMessageLevel, PROP_SERVICE_MAIL_ID),
                           StoredLong(stored, kMessageLevel, PROP_BODY_FULL_LENGTH));
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    Attachment& attachment = attachments[i];
    const auto number = static_cast<std::int32_t>(i);
    MimeAttachmentWrite write{attachment.info, {}, {}};
    write.info.order = StoredLong(stored, number, PROP_ATTACH_ORDER);
    if (attachment.added) {
      const std::int64_t announced = AnnouncedSize(number, stored);
      const Bytes data = attachment.data.value_or(Bytes{});
      // With 1000 announced and 400 bytes here, the message gets a pending attachment of size 1000
      // without data, and WriteAddedParts stores the 400. Without a stored size the announced size
      // is the length of the data, so the attachment is complete.
      write.info.pending = static_cast<std::int64_t>(data.size()) < announced;
      write.info.pendingSize = announced;
      if (!write.info.pending) write.data = data;
      target.AddAttachment(write);
    } else if (attachment.completed) {
      write.info.pending = false;
      // The bytes are handed over as a path, so they are not gathered in memory here.
      write.dataPath = core->PartPath(identity, number);
      const Result result = target.ReplaceAttachment(i, write);
      if (result != S_OK) return result;
    } else if (attachment.data) {
      write.data = *attachment.data;
      const Result result = target.ReplaceAttachment(i, write);
      if (result != S_OK) return result;
    }
  }
  return S_OK;
}

// The data that has arrived of a new attachment that is still incomplete
// goes to its part file, where the rest will be appended.
Result MaildirMessageState::WriteAddedParts(const StoredProps& stored) {
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    const Attachment& attachment = attachments[i];
    const auto number = static_cast<std::int32_t>(i);
    // The size test is the reverse of the one in ApplyContent, so the bytes land either in the
    // message or in the part file and not in both.
    if (!attachment.added || !attachment.data || attachment.data->empty() ||
        static_cast<std::int64_t>(attachment.data->size()) >= AnnouncedSize(number, stored)) {
      continue;
    }
    // Runs before the message file is put in place, so a message listing a pending attachment does
    // not appear ahead of the data that has arrived.
    const Result result = WriteWholeFile(core->PartPath(identity, number), *attachment.data);
    if (result != S_OK) return result;
  }
  return S_OK;
}

Result MaildirMessageState::Save() {
  // For a discarded message the edits are dropped and success is answered, so a late save or
  // release writes no file for it.
  if (core->IsDiscarded(identity)) {
    changed.clear();
    return S_OK;
  }
  if (!Dirty()) return S_OK;
  return isNew ? SaveNew() : SaveExisting();
}

Result MaildirMessageState::SaveNew() {
  StoredProps stored;
  Result result = ReadStored(stored);
  if (result != S_OK) return result;
  // A mail that has a Message-ID of its own keeps it, and the file names
  // the store's own beside it.
  const bool ownId = content.messageId.empty();
  const std::string messageId = ownId ? OwnMessageId(newUnique) : content.messageId;
  std::unique_ptr<MimeMessage> made =
      MimeMessage::Create(messageId, ownId ? std::string() : OwnMessageId(newUnique));
  result = ApplyContent(*made, stored);
  if (result == S_OK) result = WriteAddedParts(stored);
  const std::string folderPath = core->FolderPath(newFolder);
  // Each step runs only if the one before it succeeded. Up to the move a failure returns with
  // isNew and the edits untouched, so the save can be tried again.
  MaildirTempFile file;
  if (result == S_OK) result = file.Create(folderPath, newUnique);
  if (result == S_OK) result = made->WriteTo(file.fd());
  if (result == S_OK) result = file.Finish();
  // By the Maildir layout a message without flags is delivered to new; with any flag, such as S,
  // it goes to cur, where the name carries the letters.
  const bool inNew = newFlags.empty();
  const std::string target =
      folderPath + (inNew ? "new/" : "cur/") + ComposeMaildirFileName(newUnique, newFlags, inNew);
  if (result == S_OK) result = file.MoveTo(target);
  if (result != S_OK) return result;

  const MaildirEntry entry{
      identity, newUnique, newFolder,       inNew,
      newFlags, messageId, core->NextSeq(), ComposeMaildirFileName(newUnique, newFlags, inNew)};
  MaildirIndex& index = core->index();
  // Row and properties are committed together, so a failure does not leave a row with only some of
  // its properties.
  result = index.Begin();
  if (result == S_OK) {
    result = index.InsertMessage(
        {entry.identity, entry.unique, entry.folder, entry.messageId, entry.seq});
    for (const auto& [key, value] : pendingProps) {
      if (result == S_OK) result = index.SetProp(identity, key.first, value);
    }
    if (result == S_OK) result = index.Commit();
    if (result != S_OK) index.Rollback();
  }
  // The file is in place either way: without its index row it counts as a
  // message another program wrote.
  core->Added(entry);
  // The added entry holds the identity from here on, so the reservation is no longer needed.
  core->ReleaseIdentity(identity);
  // Must be cleared before the next Load, which would otherwise take the empty state for the
  // content and not read the file.
  isNew = false;
  Saved();
  const EntryId id = core->MessageId(identity);
  core->Notify(fnevObjectCreated, MAPI_MESSAGE, id, core->FolderId(entry.folder));
  // A listener that watches for moves into the Outbox thus also sees mail created there.
  if (entry.folder == kOutbox) {
    core->Notify(fnevObjectMoved, MAPI_MESSAGE, id, core->FolderId(entry.folder));
  }
  // May be the index's error although the message exists and has been announced.
  return result;
}

Result MaildirMessageState::SaveExisting() {
  const MaildirEntry* entry = core->Locate(identity);
  if (entry == nullptr) return MAPI_E_NOT_FOUND;
  // Parsed anew instead of using mime, so that changes another program made since the last load
  // survive and only this session's edits are laid over them.
  const int fd = ::open(core->PathOf(*entry).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ResultFromErrno(errno);
  std::unique_ptr<MimeMessage> current;
  Result result = MimeMessage::Parse(fd, current);
  ::close(fd);
  if (result != S_OK) return result;
  StoredProps stored;
  result = ReadStored(stored);
  if (result != S_OK) return result;

  // Another session may have completed the same attachment meanwhile.
  const MimeContent now = current->ReadContent();
  bool completedAny = false;
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    Attachment& attachment = attachments[i];
    if (!attachment.completed) continue;
    const auto number = static_cast<std::int32_t>(i);
    // A completion counts only if the file still lists the attachment as pending and the part file
    // has its full size. If another session has saved it and removed the part file, FileSize gives
    // -1 and this save leaves the attachment alone.
    attachment.completed =
        i < now.attachments.size() && now.attachments[i].pending &&
        FileSize(core->PartPath(identity, number)) >= AnnouncedSize(number, stored);
    completedAny = completedAny || attachment.completed;
  }
  result = ApplyContent(*current, stored);
  if (result == S_OK) result = WriteAddedParts(stored);
  std::string folder = entry->folder;
  MaildirTempFile file;
  if (result == S_OK) result = file.Create(core->FolderPath(folder), NewMaildirUnique());
  if (result == S_OK) result = current->WriteTo(file.fd());
  if (result == S_OK) result = file.Finish();
  // Another program may rename the file while it is being written: the new
  // file takes the name the old one has when it is put in place.
  if (result == S_OK) result = core->ReplaceFile(identity, file);
  if (result != S_OK) return result;
  // The file may have changed folder meanwhile, and the notice below must name the one it is in
  // now.
  if (const MaildirEntry* placed = core->Find(identity)) folder = placed->folder;

  // In a saved message these belong to added attachments, whose numbers exist in the file only
  // from this point.
  for (const auto& [key, value] : pendingProps) {
    if (result == S_OK) result = core->index().SetProp(identity, key.first, value);
  }
  bool anyPending = false;
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    const Attachment& attachment = attachments[i];
    // Removed only after the new file is in place, because until then the part file is the only
    // complete copy of the data.
    if (attachment.completed)
      ::unlink(core->PartPath(identity, static_cast<std::int32_t>(i)).c_str());
    // Counts what the file listed as pending before this save, less what the save completed: of
    // two pending attachments with one completed, one is left and F stays.
    anyPending = anyPending || (i < now.attachments.size() && now.attachments[i].pending &&
                                !attachment.completed);
  }
  // The user's download request has been met once nothing is incomplete.
  const std::int32_t body = StoredLong(stored, kMessageLevel, PR_MSG_STATUS).value_or(0);
  // An edit that completes nothing must not withdraw the request, and while the body is incomplete
  // F still asks for the body.
  if (completedAny && !anyPending && (body & MSGSTATUS_BODY_INCOMPLETE) == 0) {
    const Result flagged = core->ChangeFlags(identity, {"", "F"});
    // The first error is the one reported.
    if (result == S_OK) result = flagged;
  }
  // Copied before Saved empties the set.
  const std::vector<PropTag> tags(changed.begin(), changed.end());
  Saved();
  core->Notify(fnevObjectModified, MAPI_MESSAGE, core->MessageId(identity), core->FolderId(folder),
               {}, tags);
  return result;
}

// What was saved is read back from the file the next time it is needed.
void MaildirMessageState::Saved() {
  // Everything read from the old file goes together, as the numbers tie attachments to mime.
  // Attachment objects survive this because they hold only a number and load again on their next
  // use.
  changed.clear();
  pendingProps.clear();
  attachments.clear();
  mime.reset();
  loaded = false;
}

}  // namespace orv
