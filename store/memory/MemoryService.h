// The in-memory message service: stores, folders and messages held in
// memory, with the same operations and notifications as the Maildir store.
// For the unit tests of the mail components; the set-up calls below let a
// test build the situations it needs.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/IMessageService.h"

namespace orv {

namespace memory {
struct State;
}

class MemoryMessageService final : public IMessageService {
 public:
  MemoryMessageService();
  ~MemoryMessageService() override;
  MemoryMessageService(const MemoryMessageService&) = delete;
  MemoryMessageService& operator=(const MemoryMessageService&) = delete;

  Result Logon(std::unique_ptr<IMsgSession>& session) override;
  Result ProvisionStore(const std::string& displayName) override;

  // Adds a store without folders; without a name its stores-table row has
  // no display name.
  void AddStore(std::optional<std::string> displayName);
  // Removes a store's folder of that role with its messages; the store
  // property of the role goes missing. False when there is none.
  bool RemoveRoleFolder(const std::string& displayName, PropTag role);
  // Makes Logon fail with `code` (S_OK: succeed again).
  void SetLogonResult(Result code);
  // Makes every message's SaveChanges fail with `code`, as a full disk
  // would (S_OK: succeed again). What was set stays set, as in memory.
  void SetSaveResult(Result code);

 private:
  std::shared_ptr<memory::State> state_;
};

}  // namespace orv
