// The objects of the in-memory message service. Private to the Memory* files.
#pragma once

#include <functional>
#include <memory>

#include "store/IMsgSession.h"
#include "store/memory/MemoryState.h"

namespace orv::memory {

// These classes are light handles onto data that lives elsewhere: each holds the shared State, and
// those below the session also hold one StoreData. A session hands out stores, a store hands out
// folders and messages, and a message hands out attachments, so control runs down that chain while
// the data stays in StoreData. Folders, messages and attachments are remembered by number instead
// of by pointer, so an entry erased from the maps leaves no dangling pointer in a handle. The
// shared pointers keep State and StoreData alive for as long as a handle needs them, whichever
// object is destroyed first.
class MemorySession final : public IMsgSession {
 public:
  explicit MemorySession(std::shared_ptr<State> state) : state_(std::move(state)) {}
  Result GetMsgStoresTable(std::unique_ptr<ITable>& table) override;
  Result OpenMsgStore(const EntryId& id, std::unique_ptr<IMsgStore>& store) override;
  // Only sets the flag, so a second call succeeds too. The session then refuses to list or open
  // stores, but a MemoryStore it opened earlier has its own pointers and goes on working.
  Result Logoff() override {
    loggedOff_ = true;
    return S_OK;
  }

 private:
  std::shared_ptr<State> state_;
  // Belongs to this session alone: another session on the same State is not affected. It is read
  // and written without the state lock.
  bool loggedOff_ = false;
};

// Adds the choice of one StoreData to the shared State. Properties, folders and messages are read
// under the State's mutex, because StoreData has no lock of its own for its maps.
class MemoryStore final : public IMsgStore {
 public:
  MemoryStore(std::shared_ptr<State> state, std::shared_ptr<StoreData> store)
      : state_(std::move(state)), store_(std::move(store)) {}
  Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) override;
  Result OpenFolder(const EntryId& id, std::unique_ptr<IMapiFolder>& folder) override;
  Result OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) override;
  // Compares integer properties only; the first match in the store's message order wins.
  Result FindMessage(PropTag tag, std::int32_t value, EntryId& id) override;
  Result Advise(std::uint32_t eventMask, std::shared_ptr<IAdviseSink> sink, MessageLoop& deliverOn,
                std::uint32_t& connection) override;
  Result Unadvise(std::uint32_t connection) override;

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<StoreData> store_;
};

// Works on the folder that `id_` names in the store's folder map. MemoryStore::OpenFolder checks
// that the entry exists before it makes the handle, but the folder can be removed afterwards.
class MemoryFolder final : public IMapiFolder {
 public:
  MemoryFolder(std::shared_ptr<State> state, std::shared_ptr<StoreData> store, Identity id)
      : state_(std::move(state)), store_(std::move(store)), id_(id) {}
  Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) override;
  Result GetContentsTable(std::unique_ptr<ITable>& table) override;
  Result GetHierarchyTable(std::unique_ptr<ITable>& table) override;
  Result CreateMessage(std::unique_ptr<IMessage>& message) override;
  Result DeleteMessages(const std::vector<EntryId>& ids) override;
  Result MoveMessages(const std::vector<EntryId>& ids, IMapiFolder& destination) override;
  Result CreateFolder(const std::string& name, std::unique_ptr<IMapiFolder>& folder) override;
  Result OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) override;

 private:
  // Runs `act` for each listed message that is in this folder;
  // MAPI_E_NOT_FOUND when one is not (the others are still done).
  Result ForEachHere(const std::vector<EntryId>& ids,
                     const std::function<void(Identity, MessageData&)>& act);

  std::shared_ptr<State> state_;
  std::shared_ptr<StoreData> store_;
  // Key into StoreData::folders, and the value that MessageData::folder holds for the messages in
  // this folder.
  Identity id_;
};

// Names a message by its key in StoreData::messages. The entry can be erased while the handle
// lives, for example by RemoveRoleFolder, so a successful open does not prove that a later lookup
// will find it.
class MemoryMessage final : public IMessage {
 public:
  MemoryMessage(std::shared_ptr<State> state, std::shared_ptr<StoreData> store, Identity id)
      : state_(std::move(state)), store_(std::move(store)), id_(id) {}
  Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) override;
  Result SetProps(const std::vector<PropValue>& values) override;
  Result OpenProperty(PropTag tag, StreamAccess access,
                      std::unique_ptr<IPropertyStream>& stream) override;
  Result GetRecipientTable(std::unique_ptr<ITable>& table) override;
  Result ModifyRecipients(const std::vector<Recipient>& added) override;
  Result GetAttachmentTable(std::unique_ptr<ITable>& table) override;
  Result OpenAttach(std::int32_t number, std::unique_ptr<IAttach>& attach) override;
  Result CreateAttach(std::int32_t& number, std::unique_ptr<IAttach>& attach) override;
  Result SaveChanges() override;

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<StoreData> store_;
  Identity id_;
};

// AttachmentData has no identity of its own, so the handle needs two values to name one: the
// message's identity and the attachment's number within that message.
class MemoryAttach final : public IAttach {
 public:
  MemoryAttach(std::shared_ptr<State> state, std::shared_ptr<StoreData> store, Identity message,
               std::int32_t number)
      : state_(std::move(state)), store_(std::move(store)), message_(message), number_(number) {}
  Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) override;
  Result SetProps(const std::vector<PropValue>& values) override;
  Result OpenProperty(PropTag tag, StreamAccess access,
                      std::unique_ptr<IPropertyStream>& stream) override;

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<StoreData> store_;
  Identity message_;
  std::int32_t number_;
};

// Values for `tags` from `props`, with `computed` consulted first; the
// result is MAPI_W_ERRORS_RETURNED when one is missing.
[[nodiscard]] Result ValuesFrom(const PropMap& props, const std::vector<PropTag>& tags,
                                const std::function<bool(PropTag, PropValue&)>& computed,
                                std::vector<PropValue>& values);

}  // namespace orv::memory
