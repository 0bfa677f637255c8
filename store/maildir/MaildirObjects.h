// The session, store and folder objects of the Maildir message service.
// Private to the Maildir* files.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "store/IMsgSession.h"
#include "store/maildir/MaildirCore.h"
#include "store/maildir/MaildirService.h"

namespace orv {

struct MaildirMessageService::Shared {
  explicit Shared(std::string root) : mailRoot(std::move(root)) {}
  // The store's state in this process, opened on first use.
  Result Core(const std::string& displayName, std::shared_ptr<MaildirCore>& core);

  const std::string mailRoot;
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<MaildirCore>> cores;
};

class MaildirSession final : public IMsgSession {
 public:
  explicit MaildirSession(std::shared_ptr<MaildirMessageService::Shared> shared)
      : shared_(std::move(shared)) {}
  Result GetMsgStoresTable(std::unique_ptr<ITable>& table) override;
  Result OpenMsgStore(const EntryId& id, std::unique_ptr<IMsgStore>& store) override;
  Result Logoff() override {
    loggedOff_ = true;
    return S_OK;
  }

 private:
  std::shared_ptr<MaildirMessageService::Shared> shared_;
  bool loggedOff_ = false;
};

class MaildirStore final : public IMsgStore {
 public:
  explicit MaildirStore(std::shared_ptr<MaildirCore> core) : core_(std::move(core)) {}
  Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) override;
  Result OpenFolder(const EntryId& id, std::unique_ptr<IMapiFolder>& folder) override;
  Result OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) override;
  Result FindMessage(PropTag tag, std::int32_t value, EntryId& id) override;
  Result Advise(std::uint32_t eventMask, std::shared_ptr<IAdviseSink> sink, MessageLoop& deliverOn,
                std::uint32_t& connection) override;
  Result Unadvise(std::uint32_t connection) override;

 private:
  std::shared_ptr<MaildirCore> core_;
};

class MaildirFolder final : public IMapiFolder {
 public:
  MaildirFolder(std::shared_ptr<MaildirCore> core, std::string dir)
      : core_(std::move(core)), dir_(std::move(dir)) {}
  Result GetProps(const std::vector<PropTag>& tags, std::vector<PropValue>& values) override;
  Result GetContentsTable(std::unique_ptr<ITable>& table) override;
  Result GetHierarchyTable(std::unique_ptr<ITable>& table) override;
  Result CreateMessage(std::unique_ptr<IMessage>& message) override;
  Result DeleteMessages(const std::vector<EntryId>& ids) override;
  Result MoveMessages(const std::vector<EntryId>& ids, IMapiFolder& destination) override;
  Result CreateFolder(const std::string& name, std::unique_ptr<IMapiFolder>& folder) override;
  Result OpenMessage(const EntryId& id, std::unique_ptr<IMessage>& message) override;

 private:
  // Runs `act` for each listed message that is in this folder (and, with
  // `unsavedToo`, drops new messages of it not saved yet); the last failure
  // is the result, the other messages are still done.
  Result ForEachHere(const std::vector<EntryId>& ids, bool unsavedToo,
                     const std::function<Result(std::uint64_t)>& act);

  std::shared_ptr<MaildirCore> core_;
  std::string dir_;
};

// Opens message `id` of the store that `core` holds.
Result OpenMaildirMessage(const std::shared_ptr<MaildirCore>& core, const EntryId& id,
                          std::unique_ptr<IMessage>& message);

}  // namespace orv
