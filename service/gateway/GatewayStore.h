// The gateway's own tables in DATA/service.db (what was collected, what
// the filters held back), on a connection of their own beside the Store's.
#pragma once

#include <memory>
#include <string>

#include "platform/ResultCodes.h"
#include "service/gateway/CollectedStore.h"
#include "service/gateway/HeldMailStore.h"
#include "service/store/Database.h"

namespace orv::service {

class GatewayStore {
 public:
  // Opens the database of `dataDir` (which Store::Open has made) and
  // creates the tables when missing.
  static Result Open(const std::string& dataDir, std::unique_ptr<GatewayStore>& out,
                     std::string& error);
  GatewayStore(const GatewayStore&) = delete;
  GatewayStore& operator=(const GatewayStore&) = delete;

  CollectedStore& collected() { return collected_; }
  HeldMailStore& held() { return held_; }

 private:
  explicit GatewayStore(std::unique_ptr<Database> db)
      : db_(std::move(db)), collected_(*db_), held_(*db_) {}

  std::unique_ptr<Database> db_;
  CollectedStore collected_;
  HeldMailStore held_;
};

}  // namespace orv::service
