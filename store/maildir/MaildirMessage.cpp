/*
 * Presents one mail of the store as a message object with properties, recipients, attachments and
 * streams. Message and attachment objects, table rows and writable streams share one state, so an
 * edit made through one is seen by the others, and the state lives until its last holder is gone.
 * Calls take the core's recursive mutex, load the file where its content is needed, and then read
 * or edit the state. Index properties and flags of a saved message are written at once; file
 * content waits in memory, listed in changed, until SaveChanges. The setters compare values before
 * and after, to announce index and flag changes themselves.
 */
#include "store/maildir/MaildirMessage.h"

#include <algorithm>

#include "store/BufferStream.h"
#include "store/RowTable.h"
#include "store/maildir/MaildirMessageState.h"
#include "store/maildir/MaildirPartStream.h"

namespace orv {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Runs over the whole list before anything is written, so a bad value at the end cannot leave the
// first ones applied. The first offending value decides the code, and an empty list passes.
Result CheckValues(const std::vector<PropValue>& values, const std::vector<PropTag>& computed) {
  for (const PropValue& value : values) {
    if (value.IsError() || !value.TypeMatchesTag()) return MAPI_E_INVALID_TYPE;
    if (std::find(computed.begin(), computed.end(), value.tag()) != computed.end()) {
      return MAPI_E_COMPUTED;
    }
  }
  return S_OK;
}

// Keeps order and duplicates, so entry i belongs to values[i]; both SetProps methods rely on that
// when they compare values by position.
std::vector<PropTag> TagsOf(const std::vector<PropValue>& values) {
  std::vector<PropTag> tags;
  for (const PropValue& value : values) tags.push_back(value.tag());
  return tags;
}

// One attachment seen through the shared state: it holds a position and no data of its own. The
// position is also the attachment's key in the index and in the path of its part file.
class MaildirAttach final : public IAttach {
 public:
  MaildirAttach(std::shared_ptr<MaildirMessageState> state, std::int32_t number)
      : state_(std::move(state)), number_(number) {}

  Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) override;
  Result SetProps(const std::vector<PropValue>& values) override;
  Result OpenProperty(PropTag tag, StreamAccess access,
                      std::unique_ptr<IPropertyStream>& stream) override;

 private:
  Result Ready();
  Result ReplaceData(const Bytes& data);
  Result StoreStatus(std::int32_t bits, const StoredProps& stored);

  std::shared_ptr<MaildirMessageState> state_;
  std::int32_t number_;
};

// Must run under the lock before attachments is indexed. Load refills the list after a save has
// dropped it, and the range check catches a number the file does not have: with two attachments 0
// and 1 pass, and 2 gives MAPI_E_NOT_FOUND.
Result MaildirAttach::Ready() {
  const Result result = state_->Load();
  if (result != S_OK) return result;
  return number_ >= 0 && static_cast<std::size_t>(number_) < state_->attachments.size()
             ? S_OK
             : MAPI_E_NOT_FOUND;
}

Result MaildirAttach::GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) {
  Lock lock(state_->core->mutex());
  Result result = Ready();
  StoredProps stored;
  if (result == S_OK) result = state_->ReadStored(stored);
  if (result != S_OK) return result;
  // Cleared only after the reads have succeeded, so a failed call leaves the caller's vector as it
  // was.
  values.clear();
  bool missing = false;
  for (const PropTag tag : tags) {
    // An absent property takes an error value in its place, so three tags give three values even
    // when the second is missing; the warning code then tells the caller to look for it.
    values.push_back(state_->AttachmentValue(number_, tag, stored));
    missing = missing || values.back().IsError();
  }
  return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

// Takes the complete new data, not a piece of it. The caller holds the lock and has passed Ready.
Result MaildirAttach::ReplaceData(const Bytes& data) {
  MaildirMessageState::Attachment& attachment =
      state_->attachments[static_cast<std::size_t>(number_)];
  // The part file is only for an attachment that the message file already lists as pending. Data
  // of one just added stays in memory, and the save decides whether it is complete.
  if (attachment.info.pending && !attachment.added) {
    // Data for a pending attachment goes to its part file.
    MaildirPartStream stream(state_->core->PartPath(state_->identity, number_),
                             [this](std::uint64_t size) { state_->PartCommitted(number_, size); });
    std::size_t written = 0;
    Result result = stream.Write(data.data(), data.size(), written);
    return result == S_OK ? stream.Commit() : result;
  }
  attachment.data = data;
  state_->changed.insert(PR_MESSAGE_ATTACHMENTS);
  return S_OK;
}

// The request for an attachment is the message's Flagged flag, so the
// download-wanted bit is never stored (unflagging withdraws it): writing it
// for an incomplete attachment of a mail whose body is complete flags the
// message.
Result MaildirAttach::StoreStatus(std::int32_t bits, const StoredProps& stored) {
  // AttachmentValue rebuilds the wanted bit from the Flagged flag on each read, so a stored copy
  // would outlive a withdrawn request.
  const Result result = state_->Store(
      number_, PropValue::Long(PROP_ATTACH_STATUS, bits & ~ATTACH_STATUS_DOWNLOAD_WANTED));
  if (result != S_OK || (bits & ATTACH_STATUS_DOWNLOAD_WANTED) == 0) return result;
  const MaildirMessageState::Attachment& attachment =
      state_->attachments[static_cast<std::size_t>(number_)];
  // The body status is kept at message level, and a message without one counts as complete (0).
  const auto found = stored.find({kMessageLevel, PR_MSG_STATUS});
  const std::int32_t body = found != stored.end() ? found->second.AsLong() : 0;
  // While the body is incomplete, F is read as the request for the body, so it is not set on
  // behalf of an attachment. An attachment that is already whole needs no request either.
  if (!attachment.info.pending || attachment.completed || (body & MSGSTATUS_BODY_INCOMPLETE) != 0) {
    return S_OK;
  }
  // Adds F and removes nothing.
  return state_->ChangeFlags({"F", ""});
}

Result MaildirAttach::SetProps(const std::vector<PropValue>& values) {
  Lock lock(state_->core->mutex());
  Result result = CheckValues(values, {PR_ATTACH_NUM, PR_OBJECT_TYPE});
  if (result == S_OK) result = Ready();
  if (result != S_OK) return result;
  MaildirMessageState::Attachment& attachment =
      state_->attachments[static_cast<std::size_t>(number_)];
  // Looks through all values before the first is applied, so a refused call has stored none of
  // them.
  const bool described = std::any_of(values.begin(), values.end(), [](const PropValue& value) {
    return value.tag() == PR_ATTACH_FILENAME || value.tag() == PR_ATTACH_TRANSPORT_NAME ||
           value.tag() == PR_ATTACH_MIME_TAG || value.tag() == PROP_ATTACH_NOTE;
  });
  // The file name, summary, type and note of an attachment are written with it.
  if (described && !attachment.added) return MAPI_E_NO_SUPPORT;
  StoredProps stored;
  result = state_->ReadStored(stored);
  // One entry per value in the same order; a tag given twice gets two equal entries.
  std::vector<PropValue> before;
  for (const PropTag tag : TagsOf(values))
    before.push_back(state_->AttachmentValue(number_, tag, stored));
  // Values are applied in the order given, and the first failure keeps the later ones from being
  // applied.
  for (const PropValue& value : values) {
    if (result != S_OK) break;
    if (value.tag() == PR_ATTACH_FILENAME) {
      attachment.info.fileName = value.AsText();
    } else if (value.tag() == PR_ATTACH_TRANSPORT_NAME) {
      attachment.info.description = value.AsText();
    } else if (value.tag() == PR_ATTACH_MIME_TAG) {
      attachment.info.contentType = value.AsText();
    } else if (value.tag() == PROP_ATTACH_NOTE) {
      attachment.info.note = value.AsText();
    } else if (value.tag() == PR_ATTACH_DATA_BIN) {
      result = ReplaceData(value.AsBinary());
    } else if (value.tag() == PROP_ATTACH_STATUS) {
      result = StoreStatus(value.AsLong(), stored);
    } else {
      result = state_->Store(number_, value);
    }
  }
  // Nothing is announced for a message that is not saved yet; SaveNew announces it as created.
  if (result != S_OK || state_->isNew) return result;
  // The change is made; a read that fails leaves fewer values to compare,
  // so the change is announced rather than missed.
  static_cast<void>(state_->ReadStored(stored));
  for (std::size_t i = 0; i < values.size(); ++i) {
    // One notice is enough however many values differ, because it names the message and its
    // attachment list and not the single property.
    if (state_->AttachmentValue(number_, values[i].tag(), stored) != before[i]) {
      state_->core->Notify(fnevObjectModified, MAPI_MESSAGE,
                           state_->core->MessageId(state_->identity),
                           state_->core->FolderId(state_->Folder()), {}, {PR_MESSAGE_ATTACHMENTS});
      break;
    }
  }
  return S_OK;
}

Result MaildirAttach::OpenProperty(PropTag tag, StreamAccess access,
                                   std::unique_ptr<IPropertyStream>& stream) {
  Lock lock(state_->core->mutex());
  if (tag != PR_ATTACH_DATA_BIN) return MAPI_E_NO_SUPPORT;
  Result result = Ready();
  if (result != S_OK) return result;
  const MaildirMessageState::Attachment& attachment =
      state_->attachments[static_cast<std::size_t>(number_)];
  const bool writable = access != StreamAccess::kRead;
  if (attachment.info.pending && !attachment.added) {
    // The data of a pending attachment exists from the start, empty until
    // the first piece arrives.
    const std::string path = state_->core->PartPath(state_->identity, number_);
    MaildirPartStream::Committed committed;
    if (writable) {
      // The closure owns the state, so the stream may outlive the attachment and message objects.
      // It takes the lock itself, because a commit can come long after this call has released it.
      committed = [state = state_, number = number_](std::uint64_t size) {
        Lock inner(state->core->mutex());
        state->PartCommitted(number, size);
      };
    }
    stream = std::make_unique<MaildirPartStream>(path, std::move(committed));
    return S_OK;
  }
  // The stream gets its own copy of the bytes, so later changes to the attachment do not reach it.
  Bytes data;
  result = state_->AttachmentBytes(number_, data);
  // An attachment just added has no data yet. Opening it to read or modify reports that, while
  // kCreateModify starts from an empty buffer.
  if (result == MAPI_E_NOT_FOUND && access == StreamAccess::kCreateModify) result = S_OK;
  if (result != S_OK) return result;
  BufferStream::CommitFunction commit;
  if (writable) {
    commit = [state = state_, number = number_](const Bytes& bytes) {
      Lock inner(state->core->mutex());
      // A save may have dropped the attachment list since the stream was opened, so the number is
      // checked against a fresh load, and ReplaceData decides anew where the bytes go.
      MaildirAttach attach(state, number);
      const Result ready = attach.Ready();
      return ready == S_OK ? attach.ReplaceData(bytes) : ready;
    };
  }
  stream = std::make_unique<BufferStream>(std::move(data), std::move(commit));
  return S_OK;
}

}  // namespace

Result MaildirMessage::Open(std::shared_ptr<MaildirCore> core, std::uint64_t identity,
                            std::unique_ptr<IMessage>& message) {
  Lock lock(core->mutex());
  auto state = std::make_shared<MaildirMessageState>(std::move(core), identity);
  // Loaded at once, so that a missing or oversized file is reported here and not by a later read;
  // message is set only on success.
  const Result result = state->Load();
  if (result != S_OK) return result;
  message = std::make_unique<MaildirMessage>(std::move(state));
  return S_OK;
}

std::unique_ptr<IMessage> MaildirMessage::Create(std::shared_ptr<MaildirCore> core,
                                                 const std::string& dir) {
  Lock lock(core->mutex());
  const std::string unique = NewMaildirUnique();
  // Name and identity are chosen before any file exists, so the message has an entry ID from the
  // start. The identity stays reserved until SaveNew has added the entry.
  const std::uint64_t identity = core->ReserveIdentity(unique);
  auto state = std::make_shared<MaildirMessageState>(std::move(core), identity);
  state->isNew = true;
  state->newFolder = dir;
  state->newUnique = unique;
  // There is no file to parse, so the empty content counts as loaded.
  state->loaded = true;
  return std::make_unique<MaildirMessage>(std::move(state));
}

Result MaildirMessage::RowValues(const std::shared_ptr<MaildirCore>& core, std::uint64_t identity,
                                 const std::vector<PropTag>& columns, PropRow& row) {
  Lock lock(core->mutex());
  // Many values come from the index alone and would not reveal that the message is gone, so that
  // is asked first.
  if (core->Find(identity) == nullptr) return MAPI_E_NOT_FOUND;
  // A state of its own, so the row shows what is stored and not the unsaved edits of an open
  // message.
  MaildirMessage message(std::make_shared<MaildirMessageState>(core, identity));
  const Result result = message.GetProps(columns, row);
  // A column without a value is normal in a row; its error value stays in place and the warning
  // becomes success.
  return result == MAPI_W_ERRORS_RETURNED ? S_OK : result;
}

// Does not load the file itself: MessageValue parses it only for a tag that lives in it, so a
// table of flags and status bits reads no mail.
Result MaildirMessage::GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) {
  Lock lock(state_->core->mutex());
  StoredProps stored;
  const Result result = state_->ReadStored(stored);
  if (result != S_OK) return result;
  values.clear();
  bool missing = false;
  for (const PropTag tag : tags) {
    values.push_back(state_->MessageValue(tag, stored));
    missing = missing || values.back().IsError();
  }
  return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

Result MaildirMessage::SetProps(const std::vector<PropValue>& values) {
  Lock lock(state_->core->mutex());
  Result result = CheckValues(values, {PR_ENTRYID, PR_PARENT_ENTRYID, PR_OBJECT_TYPE});
  if (result == S_OK) result = state_->Load();
  StoredProps stored;
  if (result == S_OK) result = state_->ReadStored(stored);
  if (result != S_OK) return result;
  std::vector<PropValue> before;
  for (const PropTag tag : TagsOf(values)) before.push_back(state_->MessageValue(tag, stored));
  const std::string flagsBefore = state_->Flags();
  // ApplyMessageValue edits this copy, so several values in one call end in a single flag change.
  std::string flags = flagsBefore;
  // The index changes of one call land together.
  MaildirIndex& index = state_->core->index();
  // A new message keeps its values in memory and needs no transaction. If Begin does not succeed
  // the values are still written, and this call neither commits nor rolls back a transaction it
  // did not start.
  const bool transaction = !state_->isNew && index.Begin() == S_OK;
  for (const PropValue& value : values) {
    if (result == S_OK) result = state_->ApplyMessageValue(value, stored, flags);
  }
  // The index is settled first. The flags live in the file name and cannot be rolled back with it,
  // so they follow only when the index part has succeeded.
  if (transaction) {
    if (result == S_OK) result = index.Commit();
    if (result != S_OK) index.Rollback();
  }
  // Only what this call changes is changed: a flag another program sets
  // meanwhile stays.
  if (result == S_OK && flags != flagsBefore) {
    // Going from S to S and F, for example, asks only for F to be added.
    result = state_->ChangeFlags(FlagChangeBetween(flagsBefore, flags));
  }
  if (result != S_OK || state_->isNew) return result;
  // The change is made; a read that fails leaves fewer values to compare,
  // so the change is announced rather than missed.
  static_cast<void>(state_->ReadStored(stored));
  std::vector<PropTag> changed;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const PropTag tag = values[i].tag();
    // File properties reach the disk on SaveChanges, which announces them then. A tag given twice
    // is listed once.
    if (!MaildirMessageState::IsFileProperty(tag) &&
        state_->MessageValue(tag, stored) != before[i] &&
        std::find(changed.begin(), changed.end(), tag) == changed.end()) {
      changed.push_back(tag);
    }
  }
  // Writing the value a property already has causes no notice.
  if (!changed.empty()) {
    state_->core->Notify(fnevObjectModified, MAPI_MESSAGE,
                         state_->core->MessageId(state_->identity),
                         state_->core->FolderId(state_->Folder()), {}, changed);
  }
  return S_OK;
}

Result MaildirMessage::OpenProperty(PropTag tag, StreamAccess access,
                                    std::unique_ptr<IPropertyStream>& stream) {
  Lock lock(state_->core->mutex());
  if (tag != PR_BODY) return MAPI_E_NO_SUPPORT;
  const Result result = state_->Load();
  if (result != S_OK) return result;
  // No text body differs from an empty one: the first opens only with kCreateModify, the second
  // with any access.
  if (!state_->content.body && access != StreamAccess::kCreateModify) return MAPI_E_NOT_FOUND;
  const std::string body = state_->content.body.value_or(std::string());
  BufferStream::CommitFunction commit;
  if (access != StreamAccess::kRead) {
    // The committed bytes replace the whole body, in memory only; the next save writes them.
    commit = [state = state_](const Bytes& bytes) {
      Lock inner(state->core->mutex());
      state->content.body = std::string(bytes.begin(), bytes.end());
      state->changed.insert(PR_BODY);
      return S_OK;
    };
  }
  stream = std::make_unique<BufferStream>(Bytes(body.begin(), body.end()), std::move(commit));
  return S_OK;
}

Result MaildirMessage::GetRecipientTable(std::unique_ptr<ITable>& table) {
  Lock lock(state_->core->mutex());
  const Result result = state_->Load();
  if (result != S_OK) return result;
  std::vector<RowTable::RowSource> rows;
  for (const Recipient& recipient : state_->content.recipients) {
    // Each row owns a copy of its recipient, so the table keeps showing the list as it was when
    // opened.
    rows.push_back([recipient](const std::vector<PropTag>& columns, PropRow& row) {
      for (const PropTag tag : columns) {
        if (tag == PR_RECIPIENT_TYPE) {
          row.push_back(PropValue::Long(tag, recipient.type));
        } else if (tag == PR_DISPLAY_NAME && !recipient.displayName.empty()) {
          row.push_back(PropValue::Text(tag, recipient.displayName));
        } else if (tag == PR_EMAIL_ADDRESS) {
          row.push_back(PropValue::Text(tag, recipient.emailAddress));
        } else if (tag == PR_ADDRTYPE) {
          row.push_back(PropValue::Text(tag, recipient.addressType));
        } else {
          // Also reached for an empty display name, so that a row has one value for each column.
          row.push_back(PropValue::Error(tag));
        }
      }
      return S_OK;
    });
  }
  table = std::make_unique<RowTable>(
      std::vector<PropTag>{PR_RECIPIENT_TYPE, PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_ADDRTYPE},
      std::move(rows));
  return S_OK;
}

// Only appends: the recipients already there stay, and duplicates are not looked for.
Result MaildirMessage::ModifyRecipients(const std::vector<Recipient>& added) {
  Lock lock(state_->core->mutex());
  const Result result = state_->Load();
  if (result != S_OK) return result;
  // An empty list must not mark the recipients as changed, or the next save would set them again
  // for nothing.
  if (added.empty()) return S_OK;
  auto& recipients = state_->content.recipients;
  recipients.insert(recipients.end(), added.begin(), added.end());
  state_->changed.insert(PR_MESSAGE_RECIPIENTS);
  return S_OK;
}

Result MaildirMessage::GetAttachmentTable(std::unique_ptr<ITable>& table) {
  Lock lock(state_->core->mutex());
  const Result result = state_->Load();
  if (result != S_OK) return result;
  std::vector<RowTable::RowSource> rows;
  for (std::size_t i = 0; i < state_->attachments.size(); ++i) {
    // Unlike recipient rows these hold the shared state and read when asked, so their values are
    // current; the number of rows is fixed when the table is made.
    rows.push_back([state = state_, number = static_cast<std::int32_t>(i)](
                       const std::vector<PropTag>& columns, PropRow& row) {
      MaildirAttach attach(state, number);
      const Result read = attach.GetProps(columns, row);
      return read == MAPI_W_ERRORS_RETURNED ? S_OK : read;
    });
  }
  table = std::make_unique<RowTable>(std::vector<PropTag>{PR_ATTACH_NUM}, std::move(rows));
  return S_OK;
}

Result MaildirMessage::OpenAttach(std::int32_t number, std::unique_ptr<IAttach>& attach) {
  Lock lock(state_->core->mutex());
  const Result result = state_->Load();
  if (result != S_OK) return result;
  if (number < 0 || static_cast<std::size_t>(number) >= state_->attachments.size()) {
    return MAPI_E_NOT_FOUND;
  }
  attach = std::make_unique<MaildirAttach>(state_, number);
  return S_OK;
}

Result MaildirMessage::CreateAttach(std::int32_t& number, std::unique_ptr<IAttach>& attach) {
  Lock lock(state_->core->mutex());
  const Result result = state_->Load();
  if (result != S_OK) return result;
  // The old count is the new position: beside attachments 0 and 1 the next one gets 2.
  number = static_cast<std::int32_t>(state_->attachments.size());
  MaildirMessageState::Attachment added;
  // The mark makes the file name, type, summary and note writable, and keeps the attachment's
  // index properties in memory until the save.
  added.added = true;
  state_->attachments.push_back(std::move(added));
  state_->changed.insert(PR_MESSAGE_ATTACHMENTS);
  attach = std::make_unique<MaildirAttach>(state_, number);
  return S_OK;
}

Result MaildirMessage::SaveChanges() {
  Lock lock(state_->core->mutex());
  return state_->Save();
}

}  // namespace orv
