#include "service/store/Store.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "service/store/FamilySchema.h"

namespace orv::service {

std::string WithSlash(const std::string& directory) {
  return !directory.empty() && directory.back() == '/' ? directory : directory + "/";
}

Store::Store(std::unique_ptr<Database> db, const std::string& dataDir, std::int64_t sessionIdleMs)
    : db_(std::move(db)),
      users_(*db_),
      sessions_(*db_, sessionIdleMs),
      notices_(*db_, dataDir),
      tickets_(*db_),
      config_(*db_),
      accounts_(*db_),
      syncSettings_(*db_),
      filters_(*db_),
      reports_(*db_),
      rss_(*db_),
      newsFlash_(*db_),
      mails_(*db_),
      outbox_(*db_),
      takenMail_(*db_),
      pimItems_(*db_),
      sms_(*db_) {}

Result Store::EndSessionsOf(const std::string& user, const std::string& keepDigest) {
  const Result ended = sessions_.EndAllOf(user, keepDigest);
  if (ended == S_OK) notices_.Wake();
  return ended;
}

Result Store::Open(const std::string& dataDir, std::int64_t sessionIdleMs,
                   std::unique_ptr<Store>& out, std::string& error) {
  if (dataDir.empty()) {
    error = "no data directory given";
    return E_FAIL;
  }
  if (::mkdir(dataDir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create the data directory " + dataDir + ": " + std::strerror(errno);
    return E_FAIL;
  }
  std::unique_ptr<Database> db;
  const Result opened = Database::Open(WithSlash(dataDir) + "service.db", db, error);
  if (opened != S_OK) return opened;
  if (CreateFamilySchema(*db) != S_OK) {
    error = "cannot set up the tables of " + WithSlash(dataDir) + "service.db: " + db->LastError();
    return E_FAIL;
  }
  out.reset(new Store(std::move(db), dataDir, sessionIdleMs));
  return S_OK;
}

}  // namespace orv::service
