// Everything the service keeps, in DATA/service.db: users, sessions,
// pending notices, used tickets and the service's settings, and the
// families' tables (FamilySchema.h): mailbox accounts, sync settings,
// sender filters, error reports, the RSS catalogue, the news flash, the
// users' mail, the outgoing queue, the Message-IDs of mail taken, the
// users' contacts, appointments and tasks, and the SMS backups.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ResultCodes.h"
#include "service/store/AccountStore.h"
#include "service/store/ConfigStore.h"
#include "service/store/Database.h"
#include "service/store/FilterStore.h"
#include "service/store/MailStore.h"
#include "service/store/NewsFlashStore.h"
#include "service/store/NoticeStore.h"
#include "service/store/OutboxStore.h"
#include "service/store/PimItemStore.h"
#include "service/store/ReportStore.h"
#include "service/store/RssStore.h"
#include "service/store/SessionStore.h"
#include "service/store/SmsBackupStore.h"
#include "service/store/SyncSettingsStore.h"
#include "service/store/TakenMailStore.h"
#include "service/store/TicketStore.h"
#include "service/store/UserStore.h"

namespace orv::service {

class Store {
 public:
  // Creates `dataDir` (mode 0700) when missing and opens its database.
  static Result Open(const std::string& dataDir, std::int64_t sessionIdleMs,
                     std::unique_ptr<Store>& out, std::string& error);
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  UserStore& users() { return users_; }
  SessionStore& sessions() { return sessions_; }
  NoticeStore& notices() { return notices_; }
  TicketStore& tickets() { return tickets_; }
  ConfigStore& config() { return config_; }
  AccountStore& accounts() { return accounts_; }
  SyncSettingsStore& syncSettings() { return syncSettings_; }
  FilterStore& filters() { return filters_; }
  ReportStore& reports() { return reports_; }
  RssStore& rss() { return rss_; }
  NewsFlashStore& newsFlash() { return newsFlash_; }
  MailStore& mails() { return mails_; }
  OutboxStore& outbox() { return outbox_; }
  TakenMailStore& takenMail() { return takenMail_; }
  PimItemStore& pimItems() { return pimItems_; }
  SmsBackupStore& sms() { return sms_; }

  // Ends every session of `user` but the one with the digest `keepDigest`
  // (empty: all) and wakes `serve`, which closes their tunnels with "ERROR":
  // after a new password or when the user is disabled.
  Result EndSessionsOf(const std::string& user, const std::string& keepDigest = std::string());

 private:
  Store(std::unique_ptr<Database> db, const std::string& dataDir, std::int64_t sessionIdleMs);

  std::unique_ptr<Database> db_;
  UserStore users_;
  SessionStore sessions_;
  NoticeStore notices_;
  TicketStore tickets_;
  ConfigStore config_;
  AccountStore accounts_;
  SyncSettingsStore syncSettings_;
  FilterStore filters_;
  ReportStore reports_;
  RssStore rss_;
  NewsFlashStore newsFlash_;
  MailStore mails_;
  OutboxStore outbox_;
  TakenMailStore takenMail_;
  PimItemStore pimItems_;
  SmsBackupStore sms_;
};

// The directory with a trailing "/".
std::string WithSlash(const std::string& directory);

}  // namespace orv::service
