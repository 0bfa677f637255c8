#include "service/gateway/GatewayStore.h"

#include "service/store/Store.h"

namespace orv::service {

Result GatewayStore::Open(const std::string& dataDir, std::unique_ptr<GatewayStore>& out,
                          std::string& error) {
  std::unique_ptr<Database> db;
  const Result opened = Database::Open(WithSlash(dataDir) + "service.db", db, error);
  if (opened != S_OK) return opened;
  if (CollectedStore::CreateTables(*db) != S_OK || HeldMailStore::CreateTables(*db) != S_OK) {
    error = "cannot create the gateway's tables: " + db->LastError();
    return E_FAIL;
  }
  out.reset(new GatewayStore(std::move(db)));
  return S_OK;
}

}  // namespace orv::service
