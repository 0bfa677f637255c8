/*
 * Implements the store and folder objects as thin handles on one shared MaildirCore, which holds
 * the state. A folder object keeps only its directory name, so its calls look the folder or
 * message up again under the core's mutex. Entry IDs are turned into identities or directories
 * here, and the work then goes to the core or to MaildirMessage. Tables receive one function per
 * row, which reads that row's values when it is called.
 */
#include "store/maildir/MaildirObjects.h"

#include "store/RowTable.h"
#include "store/StoreRoles.h"
#include "store/maildir/MaildirMessage.h"

namespace orv {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Gives one value per tag, in the order asked. A property that is not there takes its place as an
// error value, and the result becomes a warning, so callers must not treat every result other than
// S_OK as a failure.
Result Values(const std::vector<PropTag>& tags, const std::function<PropValue(PropTag)>& value,
              std::vector<PropValue>& values) {
  values.clear();
  bool missing = false;
  for (const PropTag tag : tags) {
    values.push_back(value(tag));
    missing = missing || values.back().IsError();
  }
  return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

}  // namespace

Result OpenMaildirMessage(const std::shared_ptr<MaildirCore>& core, const EntryId& id,
                          std::unique_ptr<IMessage>& message) {
  std::uint64_t identity = 0;
  // Only the form of the ID is judged here; whether the message can be opened is left to
  // MaildirMessage::Open.
  if (!core->IdentityOf(id, identity)) return MAPI_E_INVALID_ENTRYID;
  return MaildirMessage::Open(core, identity, message);
}

// ---- store ----

Result MaildirStore::GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) {
  return Values(
      tags,
      [&](PropTag tag) {
        if (tag == PR_ENTRYID) return PropValue::Binary(tag, core_->StoreId());
        if (tag == PR_DISPLAY_NAME) return PropValue::Text(tag, core_->displayName());
        // Each role's property answers with the entry ID of that role's folder.
        for (const StoreRole& role : kStoreRoles) {
          if (tag == role.property)
            return PropValue::Binary(tag, core_->FolderId(role.maildirFolder));
        }
        return PropValue::Error(tag);
      },
      values);
}

Result MaildirStore::OpenFolder(const EntryId& id, std::unique_ptr<IMapiFolder>& folder) {
  std::string dir;
  if (!core_->FolderOf(id, dir)) {
    // Parsing the ID again tells the two failures apart: a well-formed ID that leads to no folder
    // is not found, anything else is invalid.
    EntryIdParts parts;
    return ParseEntryId(id, parts) ? MAPI_E_NOT_FOUND : MAPI_E_INVALID_ENTRYID;
  }
  folder = std::make_unique<MaildirFolder>(core_, dir);
  return S_OK;
}

Result MaildirStore::OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) {
  return OpenMaildirMessage(core_, id, message);
}

// The index finds the messages; one whose file has gone is not held.
Result MaildirStore::FindMessage(PropTag tag, std::int32_t value, EntryId& id) {
  // Held across the refresh, the query and the checks, so that no other user of the mutex changes
  // the core between them.
  Lock guard(core_->mutex());
  core_->Refresh();
  std::vector<std::uint64_t> identities;
  const Result result = core_->index().FindMessages(tag, value, identities);
  if (result != S_OK) return result;
  for (const std::uint64_t identity : identities) {
    // The first hit still held wins: with hits 7 and 9 and the file of 7 gone, the ID of 9 is
    // returned.
    if (core_->Find(identity) == nullptr) continue;
    id = core_->MessageId(identity);
    return S_OK;
  }
  return MAPI_E_NOT_FOUND;
}

Result MaildirStore::Advise(std::uint32_t eventMask, std::shared_ptr<IAdviseSink> sink,
                            MessageLoop& deliverOn, std::uint32_t& connection) {
  // Refused before the hub is involved, so `connection` is left as it was.
  if (!sink || eventMask == 0) return E_INVALIDARG;
  connection = core_->hub().Add(eventMask, std::move(sink), deliverOn);
  return S_OK;
}

Result MaildirStore::Unadvise(std::uint32_t connection) {
  return core_->hub().Remove(connection) ? S_OK : MAPI_E_NOT_FOUND;
}

// ---- folder ----

Result MaildirFolder::GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) {
  Lock lock(core_->mutex());
  // The folder may have gone since this object was made, as the object holds just its name.
  if (!core_->HasFolder(dir_)) return MAPI_E_NOT_FOUND;
  return Values(
      tags,
      [&](PropTag tag) {
        std::string parent;
        if (tag == PR_ENTRYID) return PropValue::Binary(tag, core_->FolderId(dir_));
        if (tag == PR_DISPLAY_NAME) return PropValue::Text(tag, core_->FolderDisplayName(dir_));
        if (tag == PR_OBJECT_TYPE) return PropValue::Long(tag, MAPI_FOLDER);
        // A folder without a parent falls through to the error value, which turns the whole result
        // into the warning.
        if (tag == PR_PARENT_ENTRYID && core_->ParentOf(dir_, parent)) {
          return PropValue::Binary(tag, core_->FolderId(parent));
        }
        return PropValue::Error(tag);
      },
      values);
}

Result MaildirFolder::GetContentsTable(std::unique_ptr<ITable>& table) {
  Lock lock(core_->mutex());
  if (!core_->HasFolder(dir_)) return MAPI_E_NOT_FOUND;
  std::vector<RowTable::RowSource> rows;
  for (const std::uint64_t identity : core_->MessagesIn(dir_)) {
    // The row function holds its own reference to the core and does not use this folder object, so
    // the table can outlive it. The set of messages is fixed now, but their values are read on
    // each call.
    rows.push_back([core = core_, identity](const std::vector<PropTag>& columns, PropRow& row) {
      return MaildirMessage::RowValues(core, identity, columns, row);
    });
  }
  table = std::make_unique<RowTable>(std::vector<PropTag>{PR_ENTRYID}, std::move(rows));
  return S_OK;
}

Result MaildirFolder::GetHierarchyTable(std::unique_ptr<ITable>& table) {
  Lock lock(core_->mutex());
  if (!core_->HasFolder(dir_)) return MAPI_E_NOT_FOUND;
  core_->Refresh();
  std::vector<RowTable::RowSource> rows;
  for (const std::string& child : core_->Subfolders(dir_)) {
    rows.push_back([core = core_, child](const std::vector<PropTag>& columns, PropRow& row) {
      // A temporary folder object does the reading and takes the mutex itself; if the child has
      // gone by then, the row reports MAPI_E_NOT_FOUND.
      MaildirFolder folder(core, child);
      const Result result = folder.GetProps(columns, row);
      // The missing properties are already in the row as error values, so the warning is no reason
      // to fail the row.
      return result == MAPI_W_ERRORS_RETURNED ? S_OK : result;
    });
  }
  table = std::make_unique<RowTable>(std::vector<PropTag>{PR_ENTRYID, PR_DISPLAY_NAME},
                                     std::move(rows));
  return S_OK;
}

Result MaildirFolder::CreateMessage(std::unique_ptr<IMessage>& message) {
  Lock lock(core_->mutex());
  if (!core_->HasFolder(dir_)) return MAPI_E_NOT_FOUND;
  message = MaildirMessage::Create(core_, dir_);
  return S_OK;
}

// Expects the caller to hold the mutex, because `entry` points into the core's state. A failure
// does not stop the loop: results of S_OK, MAPI_E_NOT_FOUND, S_OK return MAPI_E_NOT_FOUND with
// both other messages done. An empty list gives S_OK.
Result MaildirFolder::ForEachHere(const std::vector<EntryId>& ids, bool unsavedToo,
                                  const std::function<Result(std::uint64_t)>& act) {
  Result result = S_OK;
  for (const EntryId& id : ids) {
    std::uint64_t identity = 0;
    Result step = core_->IdentityOf(id, identity) ? S_OK : MAPI_E_INVALID_ENTRYID;
    // Tried before Locate, since a discarded message needs no file and `act` must not run for it.
    if (step == S_OK && unsavedToo && core_->Discard(identity)) continue;
    if (step == S_OK) {
      const MaildirEntry* entry = core_->Locate(identity);
      // A message that now lies in another folder counts as not found, so an outdated list cannot
      // act outside this folder.
      step = entry != nullptr && entry->folder == dir_ ? act(identity) : MAPI_E_NOT_FOUND;
    }
    if (step != S_OK) result = step;
  }
  return result;
}

Result MaildirFolder::DeleteMessages(const std::vector<EntryId>& ids) {
  Lock lock(core_->mutex());
  // A message created here and not saved yet is simply never written.
  return ForEachHere(ids, true, [&](std::uint64_t identity) { return core_->Delete(identity); });
}

Result MaildirFolder::MoveMessages(const std::vector<EntryId>& ids, IMapiFolder& destination) {
  auto* target = dynamic_cast<MaildirFolder*>(&destination);
  // An identity has meaning only within its own core, and Move is given just the target's
  // directory name. Sharing the core also means that the one lock below covers both folders.
  if (target == nullptr || target->core_ != core_) return MAPI_E_NO_SUPPORT;
  Lock lock(core_->mutex());
  // Unsaved messages are not discarded on a move; they go through the same look-up as the others.
  return ForEachHere(ids, false,
                     [&](std::uint64_t identity) { return core_->Move(identity, target->dir_); });
}

Result MaildirFolder::CreateFolder(const std::string& name, std::unique_ptr<IMapiFolder>& folder) {
  Lock lock(core_->mutex());
  if (!core_->HasFolder(dir_)) return MAPI_E_NOT_FOUND;
  std::string dir;
  bool created = false;
  const Result result = core_->CreateFolder(dir_, name, dir, created);
  if (result != S_OK) return result;
  // S_OK without `created` still opens the folder in `dir`, but there is nothing new to announce.
  if (created)
    core_->Notify(fnevObjectCreated, MAPI_FOLDER, core_->FolderId(dir), core_->FolderId(dir_));
  folder = std::make_unique<MaildirFolder>(core_, dir);
  return S_OK;
}

Result MaildirFolder::OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) {
  // The folder is not consulted: an ID of a message elsewhere in the same store opens here too.
  return OpenMaildirMessage(core_, id, message);
}

}  // namespace orv
