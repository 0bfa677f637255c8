#include "store/MemoryObjects.h"

#include <algorithm>

#include "store/BufferStream.h"
#include "store/FolderName.h"
#include "store/RowTable.h"

namespace orv::memory {
namespace {

// Announces a change of message (or folder) `id` whose folder is `parent`.
void Notify(StoreData& store, std::uint32_t event, std::uint32_t objectType, Identity id,
            Identity parent, Identity oldParent = 0, std::vector<PropTag> changed = {}) {
  // Callers hold the state's mutex. An `oldParent` of 0 means the object did not move, and
  // oldParentId is then left unset.
  Notification notification;
  notification.eventType = event;
  notification.objectType = objectType;
  notification.entryId = store.IdOf(objectType, id);
  notification.parentId = store.IdOf(MAPI_FOLDER, parent);
  if (oldParent != 0) notification.oldParentId = store.IdOf(MAPI_FOLDER, oldParent);
  notification.changedProperties = std::move(changed);
  store.hub.Deliver({notification});
}

// These tags follow from the message's place in the store, so SetProps refuses them and GetProps
// works them out.
bool IsMessageComputed(PropTag tag) {
  return tag == PR_ENTRYID || tag == PR_PARENT_ENTRYID || tag == PR_OBJECT_TYPE;
}

// Checks every value first, then applies them; `changed` gets the tags
// whose value differs from before.
Result ApplyProps(PropMap& props, const std::vector<PropValue>& values,
                  const std::function<bool(PropTag)>& isComputed, std::vector<PropTag>& changed) {
  // The separate first pass keeps the call all or nothing: when a good value is followed by a
  // computed tag, the good one is not stored either.
  for (const PropValue& value : values) {
    if (value.IsError() || !value.TypeMatchesTag()) return MAPI_E_INVALID_TYPE;
    if (isComputed(value.tag())) return MAPI_E_COMPUTED;
  }
  for (const PropValue& value : values) {
    const auto found = props.find(value.tag());
    if (found != props.end() && found->second == value) continue;
    props.insert_or_assign(value.tag(), value);
    // A tag given twice with two new values ends up with the last value but is listed once.
    if (std::find(changed.begin(), changed.end(), value.tag()) == changed.end()) {
      changed.push_back(value.tag());
    }
  }
  return S_OK;
}

// The inverse of ValueOfBytes. Text becomes its bytes without a terminator; any other type is read
// as binary, so OpenMapStream turns away the remaining types first.
Bytes BytesOf(const PropValue& value) {
  if (PropType(value.tag()) == PT_UNICODE) {
    const std::string& text = value.AsText();
    return Bytes(text.begin(), text.end());
  }
  return value.AsBinary();
}

// The type comes from the tag, so a text property is still text after a stream has rewritten it.
PropValue ValueOfBytes(PropTag tag, const Bytes& bytes) {
  if (PropType(tag) == PT_UNICODE)
    return PropValue::Text(tag, std::string(bytes.begin(), bytes.end()));
  return PropValue::Binary(tag, bytes);
}

// Opens `tag` of the property map that `locate` finds (under the lock) as a
// stream; a commit stores the bytes and calls `changed`.
Result OpenMapStream(std::shared_ptr<State> state, PropTag tag, StreamAccess access,
                     std::function<PropMap*()> locate, std::function<void()> changed,
                     std::unique_ptr<IPropertyStream>& stream) {
  if (PropType(tag) != PT_UNICODE && PropType(tag) != PT_BINARY) return MAPI_E_NO_SUPPORT;
  Lock lock(state->mutex);
  // The pointer is good only while this lock is held, so the commit below calls `locate` again
  // instead of keeping it.
  PropMap* props = locate();
  if (props == nullptr) return MAPI_E_NOT_FOUND;
  const auto found = props->find(tag);
  // Only kCreateModify may open a property that is not there. The stream then starts empty, and
  // the property is not added to the map until a commit.
  if (found == props->end() && access != StreamAccess::kCreateModify) return MAPI_E_NOT_FOUND;
  Bytes content = found != props->end() ? BytesOf(found->second) : Bytes{};
  BufferStream::CommitFunction commit;
  if (access != StreamAccess::kRead) {
    // Runs after the lock above has been released, so it takes the lock anew. The object may have
    // been deleted meanwhile, in which case nothing is stored. The committed bytes replace the
    // whole value, so of two streams on one property the last to commit wins.
    commit = [state, tag, locate, changed](const Bytes& bytes) {
      Lock lock(state->mutex);
      PropMap* target = locate();
      if (target == nullptr) return MAPI_E_NOT_FOUND;
      target->insert_or_assign(tag, ValueOfBytes(tag, bytes));
      changed();
      return S_OK;
    };
  }
  stream = std::make_unique<BufferStream>(std::move(content), std::move(commit));
  return S_OK;
}

}  // namespace

// ---- folder ----

Result MemoryFolder::GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) {
  Lock lock(state_->mutex);
  const auto folder = store_->folders.find(id_);
  if (folder == store_->folders.end()) return MAPI_E_NOT_FOUND;
  PropMap props;
  props.emplace(PR_ENTRYID, PropValue::Binary(PR_ENTRYID, store_->IdOf(MAPI_FOLDER, id_)));
  props.emplace(PR_OBJECT_TYPE, PropValue::Long(PR_OBJECT_TYPE, MAPI_FOLDER));
  props.emplace(PR_DISPLAY_NAME, PropValue::Text(PR_DISPLAY_NAME, folder->second.name));
  // A parent of 0 marks a folder without one, which therefore has no PR_PARENT_ENTRYID.
  if (folder->second.parent != 0) {
    props.emplace(
        PR_PARENT_ENTRYID,
        PropValue::Binary(PR_PARENT_ENTRYID, store_->IdOf(MAPI_FOLDER, folder->second.parent)));
  }
  return ValuesFrom(props, tags, nullptr, values);
}

Result MemoryFolder::GetContentsTable(std::unique_ptr<ITable>& table) {
  Lock lock(state_->mutex);
  std::vector<RowTable::RowSource> rows;
  // CreateMessage appends to messageOrder, so rows come in creation order. A moved message keeps
  // its place there and can appear between older messages of its new folder.
  for (const Identity id : store_->messageOrder) {
    const auto message = store_->messages.find(id);
    if (message == store_->messages.end() || message->second.folder != id_) continue;
    rows.push_back(
        [state = state_, store = store_, id](const std::vector<PropTag>& columns, PropRow& row) {
          // Reads through a temporary handle when the row is asked for, so the values are those of
          // that moment, and GetProps takes the lock itself. A message deleted since the table was
          // made gives MAPI_E_NOT_FOUND for its row.
          MemoryMessage message(state, store, id);
          const Result result = message.GetProps(columns, row);
          // A column without a value is normal in a table, so this warning counts as success.
          return result == MAPI_W_ERRORS_RETURNED ? S_OK : result;
        });
  }
  table = std::make_unique<RowTable>(std::vector<PropTag>{PR_ENTRYID}, std::move(rows));
  return S_OK;
}

Result MemoryFolder::GetHierarchyTable(std::unique_ptr<ITable>& table) {
  Lock lock(state_->mutex);
  std::vector<RowTable::RowSource> rows;
  for (const auto& [id, folder] : store_->folders) {
    // Lists direct children only; a grandchild names another folder as its parent.
    if (folder.parent != id_) continue;
    rows.push_back([state = state_, store = store_, id = id](const std::vector<PropTag>& columns,
                                                             PropRow& row) {
      MemoryFolder child(state, store, id);
      const Result result = child.GetProps(columns, row);
      return result == MAPI_W_ERRORS_RETURNED ? S_OK : result;
    });
  }
  table = std::make_unique<RowTable>(std::vector<PropTag>{PR_ENTRYID, PR_DISPLAY_NAME},
                                     std::move(rows));
  return S_OK;
}

Result MemoryFolder::CreateMessage(std::unique_ptr<IMessage>& message) {
  Lock lock(state_->mutex);
  if (store_->folders.count(id_) == 0) return MAPI_E_NOT_FOUND;
  // Messages and folders draw from one counter in the shared state, so a new message never gets
  // the number of a folder made here. The message is listed and announced at once, before any
  // SaveChanges.
  const Identity id = state_->nextIdentity++;
  store_->messages[id].folder = id_;
  store_->messageOrder.push_back(id);
  message = std::make_unique<MemoryMessage>(state_, store_, id);
  Notify(*store_, fnevObjectCreated, MAPI_MESSAGE, id, id_);
  return S_OK;
}

Result MemoryFolder::ForEachHere(const std::vector<EntryId>& ids,
                                 const std::function<void(Identity, MessageData&)>& act) {
  // The caller holds the mutex. A message that is absent or in another folder sets
  // MAPI_E_NOT_FOUND without stopping the rest: of a good, a missing and another good id, both
  // good ones are handled. Each id is looked up afresh, so `act` may erase its entry; an id listed
  // twice for deletion is not found the second time.
  Result result = S_OK;
  for (const EntryId& entryId : ids) {
    const Identity id = store_->IdentityOf(entryId, MAPI_MESSAGE);
    const auto message = store_->messages.find(id);
    if (message == store_->messages.end() || message->second.folder != id_) {
      result = MAPI_E_NOT_FOUND;
      continue;
    }
    act(id, message->second);
  }
  return result;
}

Result MemoryFolder::DeleteMessages(const std::vector<EntryId>& ids) {
  Lock lock(state_->mutex);
  return ForEachHere(ids, [&](Identity id, MessageData&) {
    // The MessageData reference ends with this erase, so the lambda works from `id`, which is a
    // copy. messageOrder has to lose the id as well, or it would keep growing with dead entries.
    store_->messages.erase(id);
    std::erase(store_->messageOrder, id);
    Notify(*store_, fnevObjectDeleted, MAPI_MESSAGE, id, id_);
  });
}

Result MemoryFolder::MoveMessages(const std::vector<EntryId>& ids, IMapiFolder& destination) {
  auto* target = dynamic_cast<MemoryFolder*>(&destination);
  // A move only rewrites the message's folder field, so both handles must refer to the same store
  // data.
  if (target == nullptr || target->store_ != store_) return MAPI_E_NO_SUPPORT;
  Lock lock(state_->mutex);
  // Without this check the messages would be filed under an identity that has no folder and drop
  // out of the folder tree.
  if (store_->folders.count(target->id_) == 0) return MAPI_E_NOT_FOUND;
  return ForEachHere(ids, [&](Identity id, MessageData& message) {
    message.folder = target->id_;
    // The folder moved to is passed as the parent and this one as the old parent, the reverse of
    // the delete above, where this folder is the parent.
    Notify(*store_, fnevObjectMoved, MAPI_MESSAGE, id, target->id_, id_);
  });
}

Result MemoryFolder::CreateFolder(const std::string& name, std::unique_ptr<IMapiFolder>& folder) {
  if (!IsValidFolderName(name)) return E_INVALIDARG;
  Lock lock(state_->mutex);
  if (store_->folders.count(id_) == 0) return MAPI_E_NOT_FOUND;
  // Names are kept unique among the children of one parent: when the name exists, that folder is
  // opened instead, with S_OK and no notification.
  for (const auto& [id, data] : store_->folders) {
    if (data.parent == id_ && data.name == name) {
      folder = std::make_unique<MemoryFolder>(state_, store_, id);
      return S_OK;
    }
  }
  const Identity id = state_->nextIdentity++;
  store_->folders[id] = FolderData{id_, name};
  folder = std::make_unique<MemoryFolder>(state_, store_, id);
  Notify(*store_, fnevObjectCreated, MAPI_FOLDER, id, id_);
  return S_OK;
}

Result MemoryFolder::OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) {
  // Only the state and the store are handed on, so this folder's own identity takes no part in the
  // lookup.
  return MemoryStore(state_, store_).OpenMessage(id, message);
}

// ---- message ----

Result MemoryMessage::GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) {
  Lock lock(state_->mutex);
  const auto message = store_->messages.find(id_);
  if (message == store_->messages.end()) return MAPI_E_NOT_FOUND;
  const Identity folder = message->second.folder;
  return ValuesFrom(
      message->second.props, tags,
      [&](PropTag tag, PropValue& value) {
        // The callback sets `value` for exactly the tags for which it returns true. The parent
        // comes from the current folder field, so it is right after a move too.
        if (tag == PR_ENTRYID) value = PropValue::Binary(tag, store_->IdOf(MAPI_MESSAGE, id_));
        if (tag == PR_PARENT_ENTRYID)
          value = PropValue::Binary(tag, store_->IdOf(MAPI_FOLDER, folder));
        if (tag == PR_OBJECT_TYPE) value = PropValue::Long(tag, MAPI_MESSAGE);
        return IsMessageComputed(tag);
      },
      values);
}

Result MemoryMessage::SetProps(const std::vector<PropValue>& values) {
  Lock lock(state_->mutex);
  const auto message = store_->messages.find(id_);
  if (message == store_->messages.end()) return MAPI_E_NOT_FOUND;
  std::vector<PropTag> changed;
  const Result result = ApplyProps(message->second.props, values, IsMessageComputed, changed);
  // Writing values that are already there leaves `changed` empty and announces nothing.
  if (result == S_OK && !changed.empty()) {
    Notify(*store_, fnevObjectModified, MAPI_MESSAGE, id_, message->second.folder, 0, changed);
  }
  return result;
}

Result MemoryMessage::OpenProperty(PropTag tag, StreamAccess access,
                                   std::unique_ptr<IPropertyStream>& stream) {
  // Captures the store and the identity instead of a pointer to the message, so the stream may
  // outlive this handle and notices when the message is gone.
  auto locate = [store = store_, id = id_]() -> PropMap* {
    const auto message = store->messages.find(id);
    return message == store->messages.end() ? nullptr : &message->second.props;
  };
  auto changed = [store = store_, id = id_, tag] {
    // operator[] would add an entry for an unknown id, but a commit calls this right after
    // `locate` has found the message, under the same lock.
    Notify(*store, fnevObjectModified, MAPI_MESSAGE, id, store->messages[id].folder, 0, {tag});
  };
  return OpenMapStream(state_, tag, access, locate, changed, stream);
}

Result MemoryMessage::GetRecipientTable(std::unique_ptr<ITable>& table) {
  Lock lock(state_->mutex);
  const auto message = store_->messages.find(id_);
  if (message == store_->messages.end()) return MAPI_E_NOT_FOUND;
  std::vector<RowTable::RowSource> rows;
  for (const Recipient& recipient : message->second.recipients) {
    rows.push_back([recipient](const std::vector<PropTag>& columns, PropRow& row) {
      PropMap props;
      props.emplace(PR_RECIPIENT_TYPE, PropValue::Long(PR_RECIPIENT_TYPE, recipient.type));
      if (!recipient.displayName.empty()) {
        props.emplace(PR_DISPLAY_NAME, PropValue::Text(PR_DISPLAY_NAME, recipient.displayName));
      }
      props.emplace(PR_EMAIL_ADDRESS, PropValue::Text(PR_EMAIL_ADDRESS, recipient.emailAddress));
      props.emplace(PR_ADDRTYPE, PropValue::Text(PR_ADDRTYPE, recipient.addressType));
      // A column the object lacks is an error value in the row.
      (void)ValuesFrom(props, columns, nullptr, row);
      return S_OK;
    });
  }
  table = std::make_unique<RowTable>(
      std::vector<PropTag>{PR_RECIPIENT_TYPE, PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_ADDRTYPE},
      std::move(rows));
  return S_OK;
}

Result MemoryMessage::ModifyRecipients(const std::vector<Recipient>& added) {
  Lock lock(state_->mutex);
  const auto message = store_->messages.find(id_);
  if (message == store_->messages.end()) return MAPI_E_NOT_FOUND;
  // Recipients are only appended, duplicates included. An empty list changes nothing and is not
  // announced, but the message must still exist.
  if (added.empty()) return S_OK;
  auto& recipients = message->second.recipients;
  recipients.insert(recipients.end(), added.begin(), added.end());
  Notify(*store_, fnevObjectModified, MAPI_MESSAGE, id_, message->second.folder, 0,
         {PR_MESSAGE_RECIPIENTS});
  return S_OK;
}

Result MemoryMessage::GetAttachmentTable(std::unique_ptr<ITable>& table) {
  Lock lock(state_->mutex);
  const auto message = store_->messages.find(id_);
  if (message == store_->messages.end()) return MAPI_E_NOT_FOUND;
  std::vector<RowTable::RowSource> rows;
  const auto count = static_cast<std::int32_t>(message->second.attachments.size());
  for (std::int32_t number = 0; number < count; ++number) {
    // Captures the attachment's index, not its data, so the row shows the properties as they are
    // when it is read.
    rows.push_back([state = state_, store = store_, id = id_, number](
                       const std::vector<PropTag>& columns, PropRow& row) {
      MemoryAttach attach(state, store, id, number);
      const Result result = attach.GetProps(columns, row);
      return result == MAPI_W_ERRORS_RETURNED ? S_OK : result;
    });
  }
  table = std::make_unique<RowTable>(std::vector<PropTag>{PR_ATTACH_NUM}, std::move(rows));
  return S_OK;
}

Result MemoryMessage::OpenAttach(std::int32_t number, std::unique_ptr<IAttach>& attach) {
  Lock lock(state_->mutex);
  const auto message = store_->messages.find(id_);
  if (message == store_->messages.end()) return MAPI_E_NOT_FOUND;
  // With three attachments the numbers 0 to 2 are accepted.
  if (number < 0 || static_cast<std::size_t>(number) >= message->second.attachments.size()) {
    return MAPI_E_NOT_FOUND;
  }
  attach = std::make_unique<MemoryAttach>(state_, store_, id_, number);
  return S_OK;
}

Result MemoryMessage::CreateAttach(std::int32_t& number, std::unique_ptr<IAttach>& attach) {
  Lock lock(state_->mutex);
  const auto message = store_->messages.find(id_);
  if (message == store_->messages.end()) return MAPI_E_NOT_FOUND;
  auto& attachments = message->second.attachments;
  // The number is the index the new attachment will have: with 0 and 1 present it is 2. Growing
  // the vector can move the attachments in memory, which is why MemoryAttach keeps the number and
  // not a pointer.
  number = static_cast<std::int32_t>(attachments.size());
  attachments.emplace_back();
  attach = std::make_unique<MemoryAttach>(state_, store_, id_, number);
  Notify(*store_, fnevObjectModified, MAPI_MESSAGE, id_, message->second.folder, 0,
         {PR_MESSAGE_ATTACHMENTS});
  return S_OK;
}

// Every change is in place at once; there is nothing left to write.
Result MemoryMessage::SaveChanges() {
  Lock lock(state_->mutex);
  if (store_->messages.count(id_) == 0) return MAPI_E_NOT_FOUND;
  // For a message that exists, the outcome is whatever the shared state holds, so one setting
  // there decides it for all messages of that state.
  return state_->saveResult;
}

// ---- attachment ----

namespace {

// The caller holds the mutex and must not use the pointer after releasing it: adding an attachment
// can reallocate the vector, and deleting the message frees it.
AttachmentData* FindAttachment(StoreData& store, Identity message, std::int32_t number) {
  const auto found = store.messages.find(message);
  if (found == store.messages.end() || number < 0 ||
      static_cast<std::size_t>(number) >= found->second.attachments.size()) {
    return nullptr;
  }
  return &found->second.attachments[static_cast<std::size_t>(number)];
}

// Both follow from the handle itself, so they are answered by GetProps and refused by SetProps.
bool IsAttachComputed(PropTag tag) { return tag == PR_ATTACH_NUM || tag == PR_OBJECT_TYPE; }

}  // namespace

Result MemoryAttach::GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) {
  Lock lock(state_->mutex);
  AttachmentData* attachment = FindAttachment(*store_, message_, number_);
  if (attachment == nullptr) return MAPI_E_NOT_FOUND;
  return ValuesFrom(
      attachment->props, tags,
      [&](PropTag tag, PropValue& value) {
        if (tag == PR_ATTACH_NUM) value = PropValue::Long(tag, number_);
        if (tag == PR_OBJECT_TYPE) value = PropValue::Long(tag, MAPI_ATTACH);
        return IsAttachComputed(tag);
      },
      values);
}

Result MemoryAttach::SetProps(const std::vector<PropValue>& values) {
  Lock lock(state_->mutex);
  AttachmentData* attachment = FindAttachment(*store_, message_, number_);
  if (attachment == nullptr) return MAPI_E_NOT_FOUND;
  std::vector<PropTag> changed;
  const Result result = ApplyProps(attachment->props, values, IsAttachComputed, changed);
  if (result == S_OK && !changed.empty()) {
    // Announced as a change of the message: the event names PR_MESSAGE_ATTACHMENTS, not the
    // attachment tags in `changed`. The message is known to exist, because FindAttachment has just
    // found it under this lock.
    Notify(*store_, fnevObjectModified, MAPI_MESSAGE, message_, store_->messages[message_].folder,
           0, {PR_MESSAGE_ATTACHMENTS});
  }
  return result;
}

Result MemoryAttach::OpenProperty(PropTag tag, StreamAccess access,
                                  std::unique_ptr<IPropertyStream>& stream) {
  // Finds the attachment by message and number both at opening and at each commit, so a commit
  // after the message was deleted returns MAPI_E_NOT_FOUND and stores nothing.
  auto locate = [store = store_, message = message_, number = number_]() -> PropMap* {
    AttachmentData* attachment = FindAttachment(*store, message, number);
    return attachment == nullptr ? nullptr : &attachment->props;
  };
  auto changed = [store = store_, message = message_] {
    Notify(*store, fnevObjectModified, MAPI_MESSAGE, message, store->messages[message].folder, 0,
           {PR_MESSAGE_ATTACHMENTS});
  };
  return OpenMapStream(state_, tag, access, locate, changed, stream);
}

}  // namespace orv::memory
