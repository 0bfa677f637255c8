#include "service/store/ConfigStore.h"

#include "service/store/Statement.h"

namespace orv::service {
namespace {

constexpr const char* kUpgradeUrl = "upgrade.url";
constexpr const char* kUpgradeMust = "upgrade.must";

Result Put(Database& db, const char* key, const std::string& value) {
  Statement put(db, "INSERT OR REPLACE INTO config(key, value) VALUES(?1, ?2)");
  put.Bind(1, key).Bind(2, value);
  return put.Run();
}

}  // namespace

Result ConfigStore::SetUpgrade(const UpgradeOffer& offer) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Transaction transaction(db_);
  if (!transaction.Began() || Put(db_, kUpgradeUrl, offer.url) != S_OK ||
      Put(db_, kUpgradeMust, offer.must ? "1" : "0") != S_OK) {
    return E_FAIL;
  }
  return transaction.Commit();
}

Result ConfigStore::ClearUpgrade() {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement remove(db_, "DELETE FROM config WHERE key IN (?1, ?2)");
  remove.Bind(1, kUpgradeUrl).Bind(2, kUpgradeMust);
  return remove.Run();
}

Result ConfigStore::GetUpgrade(UpgradeOffer& out, bool& configured) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_, "SELECT key, value FROM config WHERE key IN (?1, ?2)");
  select.Bind(1, kUpgradeUrl).Bind(2, kUpgradeMust);
  UpgradeOffer offer;
  bool found = false;
  while (select.Step()) {
    if (select.Text(0) == kUpgradeUrl) {
      offer.url = select.Text(1);
      found = true;
    } else {
      offer.must = select.Text(1) == "1";
    }
  }
  if (select.Failed()) return E_FAIL;
  out = offer;
  configured = found;
  return S_OK;
}

}  // namespace orv::service
