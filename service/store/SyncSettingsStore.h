// The users' sync settings; a user who never changed them has the defaults.
#pragma once

#include <string>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"
#include "service/store/SyncSettings.h"

namespace orv::service {

class SyncSettingsStore {
 public:
  explicit SyncSettingsStore(Database& db) : db_(db) {}
  SyncSettingsStore(const SyncSettingsStore&) = delete;
  SyncSettingsStore& operator=(const SyncSettingsStore&) = delete;

  Result Get(const std::string& user, SyncSettings& out);
  Result Put(const std::string& user, const SyncSettings& settings);

 private:
  Database& db_;
};

}  // namespace orv::service
