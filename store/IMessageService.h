// The messaging system as the client reaches it: logging on gives a
// session; provisioning creates a store with its standard folders.
#pragma once

#include <memory>
#include <string>

#include "store/IMsgSession.h"

namespace orv {

class IMessageService {
 public:
  virtual ~IMessageService() = default;
  virtual Result Logon(std::unique_ptr<IMsgSession>& session) = 0;
  // Creates the store `displayName` with its Inbox, Drafts, Outbox, Sent
  // Items and Deleted Items, and any of those folders that is missing.
  virtual Result ProvisionStore(const std::string& displayName) = 0;
};

}  // namespace orv
