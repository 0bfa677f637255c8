/*
 * Sets up the in-memory service and implements its session and store objects. Logon makes a
 * session over the shared State, the session matches an entry ID to a StoreData, and the store
 * object then opens folders and messages by the identity inside their entry IDs. Property reads
 * collect what the object has in a PropMap and let ValuesFrom pick the requested tags. The maps
 * and lists are used under State's one mutex, which is recursive because some of these calls nest;
 * Advise and Unadvise go straight to the store's hub without it.
 */
#include "store/memory/MemoryService.h"

#include <algorithm>

#include "store/RowTable.h"
#include "store/StoreRoles.h"
#include "store/memory/MemoryObjects.h"

namespace orv {

using memory::Identity;
using memory::Lock;
using memory::State;
using memory::StoreData;

MemoryMessageService::MemoryMessageService() : state_(std::make_shared<State>()) {}

MemoryMessageService::~MemoryMessageService() = default;

Result MemoryMessageService::Logon(std::unique_ptr<IMsgSession>& session) {
  Lock lock(state_->mutex);
  // A result set by SetLogonResult is returned before a session is made, so the caller's `session`
  // keeps what it held.
  if (state_->logonResult != S_OK) return state_->logonResult;
  session = std::make_unique<memory::MemorySession>(state_);
  return S_OK;
}

void MemoryMessageService::AddStore(std::optional<std::string> displayName) {
  Lock lock(state_->mutex);
  auto store = std::make_shared<StoreData>();
  // Stores, folders and role properties draw on one counter that starts at 1, which leaves 0 free
  // to mean none. In a new service the first store gets identity 1 and tag 1; the tag goes into
  // its entry IDs and lets IdentityOf reject those of another store.
  store->id = state_->nextIdentity++;
  store->tag = static_cast<std::uint32_t>(store->id);
  store->displayName = std::move(displayName);
  state_->stores.push_back(std::move(store));
}

// Can be repeated: an existing store is reused and gets only the role folders it lacks. A store
// without a display name never matches, and of two stores with the same name the first is taken.
Result MemoryMessageService::ProvisionStore(const std::string& displayName) {
  Lock lock(state_->mutex);
  auto found = std::find_if(state_->stores.begin(), state_->stores.end(),
                            [&](const auto& store) { return store->displayName == displayName; });
  if (found == state_->stores.end()) {
    // AddStore locks the same mutex again, which works only because it is recursive. Its push_back
    // may move the vector's elements and invalidate `found`, so the iterator is taken afresh from
    // the end.
    AddStore(displayName);
    found = state_->stores.end() - 1;
  }
  StoreData& store = **found;
  for (const StoreRole& role : kStoreRoles) {
    // Skipping a role that is present keeps its folder's identity, and with it the entry IDs
    // already handed out and the messages inside.
    if (store.roles.count(role.property) != 0) continue;
    const memory::Identity id = state_->nextIdentity++;
    store.folders[id] = memory::FolderData{0, role.displayName};
    store.roles[role.property] = id;
  }
  return S_OK;
}

bool MemoryMessageService::RemoveRoleFolder(const std::string& displayName, PropTag role) {
  Lock lock(state_->mutex);
  for (const auto& store : state_->stores) {
    if (store->displayName != displayName) continue;
    const auto folder = store->roles.find(role);
    if (folder == store->roles.end()) return false;
    // Copied before the erase, which invalidates `folder`; the identity is still needed for the
    // folder and its messages.
    const memory::Identity id = folder->second;
    store->roles.erase(folder);
    store->folders.erase(id);
    // The identities stay in messageOrder; FindMessage passes over those that no longer have a
    // message.
    std::erase_if(store->messages, [&](const auto& entry) { return entry.second.folder == id; });
    return true;
  }
  return false;
}

void MemoryMessageService::SetLogonResult(Result code) {
  Lock lock(state_->mutex);
  state_->logonResult = code;
}

void MemoryMessageService::SetSaveResult(Result code) {
  Lock lock(state_->mutex);
  state_->saveResult = code;
}

namespace memory {

Result MemorySession::GetMsgStoresTable(std::unique_ptr<ITable>& table) {
  if (loggedOff_) return MAPI_E_END_OF_SESSION;
  Lock lock(state_->mutex);
  std::vector<RowTable::RowSource> rows;
  for (const auto& store : state_->stores) {
    // The set of rows is fixed here, but each row's values are built when the row is read. The
    // captured shared pointers keep the data alive even if the session has gone by then.
    rows.push_back([state = state_, store](const std::vector<PropTag>& columns, PropRow& row) {
      // The outer lock may have been released long before the row is read, so the row takes its
      // own.
      Lock lock(state->mutex);
      PropMap props;
      props.emplace(PR_ENTRYID, PropValue::Binary(PR_ENTRYID, store->IdOf(MAPI_STORE, store->id)));
      if (store->displayName) {
        props.emplace(PR_DISPLAY_NAME, PropValue::Text(PR_DISPLAY_NAME, *store->displayName));
      }
      // A column the row lacks is an error value in it; the warning that
      // says so is not the row's result.
      static_cast<void>(ValuesFrom(props, columns, nullptr, row));
      return S_OK;
    });
  }
  table = std::make_unique<RowTable>(std::vector<PropTag>{PR_ENTRYID, PR_DISPLAY_NAME},
                                     std::move(rows));
  return S_OK;
}

Result MemorySession::OpenMsgStore(const EntryId& id, std::unique_ptr<IMsgStore>& store) {
  if (loggedOff_) return MAPI_E_END_OF_SESSION;
  Lock lock(state_->mutex);
  for (const auto& candidate : state_->stores) {
    // IdentityOf gives 0 for an entry ID of another store or type. The test for a nonzero identity
    // keeps that 0 from counting as a match.
    if (candidate->id != 0 && candidate->IdentityOf(id, MAPI_STORE) == candidate->id) {
      store = std::make_unique<MemoryStore>(state_, candidate);
      return S_OK;
    }
  }
  return MAPI_E_NOT_FOUND;
}

Result MemoryStore::GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) {
  Lock lock(state_->mutex);
  PropMap props;
  props.emplace(PR_ENTRYID, PropValue::Binary(PR_ENTRYID, store_->IdOf(MAPI_STORE, store_->id)));
  if (store_->displayName) {
    props.emplace(PR_DISPLAY_NAME, PropValue::Text(PR_DISPLAY_NAME, *store_->displayName));
  }
  // Each role is offered as the entry ID of its folder. A role without a folder is not in the map,
  // so asking for it gives an error value and the warning result.
  for (const auto& [tag, id] : store_->roles) {
    props.emplace(tag, PropValue::Binary(tag, store_->IdOf(MAPI_FOLDER, id)));
  }
  return ValuesFrom(props, tags, nullptr, values);
}

Result MemoryStore::OpenFolder(const EntryId& id, std::unique_ptr<IMapiFolder>& folder) {
  Lock lock(state_->mutex);
  // A malformed, foreign or wrongly typed ID becomes 0. Identities are handed out from 1, so the
  // lookup then fails like that of a removed folder.
  const Identity identity = store_->IdentityOf(id, MAPI_FOLDER);
  if (store_->folders.count(identity) == 0) return MAPI_E_NOT_FOUND;
  folder = std::make_unique<MemoryFolder>(state_, store_, identity);
  return S_OK;
}

Result MemoryStore::OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) {
  Lock lock(state_->mutex);
  const Identity identity = store_->IdentityOf(id, MAPI_MESSAGE);
  if (store_->messages.count(identity) == 0) return MAPI_E_NOT_FOUND;
  message = std::make_unique<MemoryMessage>(state_, store_, identity);
  return S_OK;
}

Result MemoryStore::FindMessage(PropTag tag, std::int32_t value, EntryId& id) {
  Lock lock(state_->mutex);
  for (const Identity identity : store_->messageOrder) {
    const auto message = store_->messages.find(identity);
    if (message == store_->messages.end()) continue;
    const auto prop = message->second.props.find(tag);
    // The type is checked before AsLong reads the value as an integer. If several messages match,
    // the earliest in messageOrder is returned; if none does, `id` is left alone.
    if (prop != message->second.props.end() && prop->second.Holds(tag) &&
        prop->second.AsLong() == value) {
      id = store_->IdOf(MAPI_MESSAGE, identity);
      return S_OK;
    }
  }
  return MAPI_E_NOT_FOUND;
}

Result MemoryStore::Advise(std::uint32_t eventMask, std::shared_ptr<IAdviseSink> sink,
                           MessageLoop& deliverOn, std::uint32_t& connection) {
  if (!sink || eventMask == 0) return E_INVALIDARG;
  connection = store_->hub.Add(eventMask, std::move(sink), deliverOn);
  return S_OK;
}

Result MemoryStore::Unadvise(std::uint32_t connection) {
  return store_->hub.Remove(connection) ? S_OK : MAPI_E_NOT_FOUND;
}

// Gives one value per tag in the order asked, so callers can rely on positions even when some are
// missing. For a store without a name, PR_ENTRYID and PR_DISPLAY_NAME give a binary value, then an
// error value, and MAPI_W_ERRORS_RETURNED.
Result ValuesFrom(const PropMap& props, const std::vector<PropTag>& tags,
                  const std::function<bool(PropTag, PropValue&)>& computed,
                  std::vector<PropValue>& values) {
  values.clear();
  bool missing = false;
  for (const PropTag tag : tags) {
    PropValue value = PropValue::Error(tag);
    // When `computed` answers true its value stands and `props` is not consulted, even if that
    // value is an error; it then counts as missing. An empty function leaves everything to
    // `props`.
    if (!(computed && computed(tag, value))) {
      const auto found = props.find(tag);
      if (found != props.end()) value = found->second;
    }
    missing = missing || value.IsError();
    values.push_back(std::move(value));
  }
  return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

}  // namespace memory
}  // namespace orv
