#include "service/store/SyncSettingsStore.h"

#include "service/store/Statement.h"

namespace orv::service {

Result SyncSettingsStore::Get(const std::string& user, SyncSettings& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT allday, starttime, endtime, pushtype, filtertype, weekday, validtime, "
                   "accountlimit, spacing, download FROM sync_settings WHERE user = ?1");
  select.Bind(1, user);
  SyncSettings settings;
  if (select.Step()) {
    int column = 0;
    for (const SyncSettingKey& key : SyncSettingKeys()) {
      settings.*key.member = static_cast<int>(select.Int(column++));
    }
  }
  if (select.Failed()) return E_FAIL;
  out = settings;
  return S_OK;
}

Result SyncSettingsStore::Put(const std::string& user, const SyncSettings& settings) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement put(db_,
                "INSERT OR REPLACE INTO sync_settings(user, allday, starttime, endtime, pushtype, "
                "filtertype, weekday, validtime, accountlimit, spacing, download) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
  put.Bind(1, user);
  int parameter = 2;
  for (const SyncSettingKey& key : SyncSettingKeys()) {
    put.Bind(parameter++, std::int64_t{settings.*key.member});
  }
  return put.Run();
}

}  // namespace orv::service
