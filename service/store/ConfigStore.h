// The service's own settings that can change while it runs (for now the
// upgrade announcement that Profile answers), as text values by key.
#pragma once

#include <string>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

// An announced client upgrade: where to download it and whether it is a
// must.
struct UpgradeOffer {
  std::string url;
  bool must = false;
};

class ConfigStore {
 public:
  explicit ConfigStore(Database& db) : db_(db) {}
  ConfigStore(const ConfigStore&) = delete;
  ConfigStore& operator=(const ConfigStore&) = delete;

  Result SetUpgrade(const UpgradeOffer& offer);
  Result ClearUpgrade();
  // `configured` tells whether an upgrade is announced at all.
  Result GetUpgrade(UpgradeOffer& out, bool& configured);

 private:
  Database& db_;
};

}  // namespace orv::service
