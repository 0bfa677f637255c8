// The one in-memory record of all durable client state. Created at start,
// loaded from and saved to the settings files, changed in place by the
// operations (on the engine's threads) and by the screens (on the user-
// interface thread). Everyone who reads or changes it holds its lock:
//
//   auto locked = settings.Lock();   // one recursive lock for the record
//   locked->user.userName = ...;
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/SaveOrder.h"
#include "platform/ResultCodes.h"
#include "platform/Time.h"

namespace orv {

struct UserRecord {
  std::string userName;
  std::string password;  // clear text in memory; encoded in config.xml
  std::string server;    // service host name; default from the site settings
  std::int32_t port = 80;
  std::string lastIp;
};

struct SyncConfig {
  std::int32_t workingDays = 127;  // bit (6 - d) set: day d (0 = Sunday) is a working day
  std::int32_t allDay = 1;
  std::int32_t startTime = 540;  // minutes after local midnight
  std::int32_t endTime = 1080;
  std::int32_t download = 2;   // 1 headers, 2 headers + 10240 bytes, 3 complete
  std::int32_t validTime = 1;  // 1 day, 3 days, a week, all
  std::int32_t cleanTime = 3;  // 1 day, 3 days, a week, a month, keep (99 days)
  std::int32_t bodyMaximum = 10240;
  bool chooseAccountWhenSending = true;
  bool withFormer = true;
  bool saveSent = true;
  bool userVerified = true;
  std::int32_t filterType = 0;  // 0 none, 1 black list, 2 white list
  std::int32_t pushType = 0;
  std::int32_t accountLimit = 2;  // a received 0 is stored as 2
  std::int32_t spacing = 1;

  // Stores the account limit the service sent; 0 means the default of 2.
  void SetAccountLimitFromService(std::int32_t received) {
    accountLimit = received == 0 ? 2 : received;
  }
};

struct SystemConfig {
  std::int32_t alertType = 0;  // 0 ring, 1 vibrate, 2 both, 3 silent
  std::int32_t volume = 2;
  std::string ringFile;
  bool autoLogin = true;
  bool customRing = false;
  bool autostart = false;
  bool onlyMandatoryUpgrades = false;
  bool firstLogin = true;
  bool configSynced = false;
  std::int32_t accessPoint = 0;
  std::int32_t connectType = 0;  // 0 CMNET, 1 CMWAP
  bool showOriginal = false;
  bool showSignature = false;
  std::string signature;
  std::int32_t contactsSync = 2;
  std::int32_t contactsClash = 2;
  std::int32_t calendarSync = 2;
  std::int32_t calendarClash = 2;
  std::int32_t taskSync = 2;
  std::int32_t taskClash = 2;
  bool powerLimit = false;
  std::int32_t powerPercent = 20;
  std::int32_t noopInterval = 1;  // 1 push; 10, 30, 60, 120 minutes between polls
};

struct MailAccount {
  std::string identity;
  std::int32_t status = 0;
  std::string name;
  std::int32_t type = 1;  // 1 POP3, 2 IMAP
  bool isDefault = false;
  std::string displayName;
  std::string address;
  std::string login;
  std::string password;  // clear text in memory; encoded in config.xml
  std::string receiveServer;
  std::int32_t receivePort = 110;
  bool receiveSsl = false;
  std::string sendServer;
  std::int32_t sendPort = 25;
  bool sendSsl = false;
  std::int32_t mailboxId = 0;
  std::int32_t mailboxType = 0;  // 1 public mailbox, otherwise custom
};

struct SenderFilter {
  std::string identity;
  std::int32_t type = 0;  // 1 black list, 2 white list
  std::string address;
};

struct FolderRecord {
  std::string identity;
  std::string name;
  std::int32_t type = 0;
  std::string content;
};

struct NewsFlashSubscription {
  std::string weatherIdentity = "1";
  std::string weatherCity = "010";
  bool weatherSubscribed = true;
  std::string newsIdentity = "2";
  std::string spare;  // copied with the record, never saved
  bool newsSubscribed = true;
};

struct PublicMailbox {
  std::string identity;
  std::string domain;
};

struct MailServerConfig {
  std::int32_t type = 1;
  std::string receiveServer;
  std::int32_t receivePort = 0;
  bool receiveSsl = false;
  std::string sendServer;
  std::int32_t sendPort = 0;
  bool sendSsl = false;
};

// Byte counters are 64-bit so that they never wrap into negative values.
struct TrafficStatistics {
  std::uint64_t fluxIn = 0;
  std::uint64_t fluxOut = 0;
  std::uint32_t mailIn = 0;
  std::uint32_t mailOut = 0;
};

struct PimSyncCounts {
  std::int32_t contactsSent = 0;
  std::int32_t contactsReceived = 0;
  std::int32_t appointmentsSent = 0;
  std::int32_t appointmentsReceived = 0;
  std::int32_t tasksSent = 0;
  std::int32_t tasksReceived = 0;
};

// A received mail that waits to be fetched again: one asked for whose
// answer was not stored yet, or one the store refused. Kept in
// mailwait.xml, so that a restart fetches it again.
struct WaitingMail {
  std::string identity;  // the service's
  bool rss = false;      // it goes to the Inbox's RSS folder
  // 0 while its answer has not come; otherwise the store's code that
  // refused it.
  Result code = 0;
  // The back-off, never saved: a restart tries every waiting mail at once.
  std::int32_t tries = 0;
  std::int64_t nextTryMs = 0;  // on the clock's steady time
};

// The list of waiting mail holds at most this many; the oldest go first.
constexpr std::size_t kMaxWaitingMail = 1000;

// The session id is kept whole up to this many characters.
constexpr std::size_t kSessionIdMaxLength = 1023;

// The subscription catalogue: a TinyXML document whose root is `rss`.
class RssCatalogue;

// What the service's login answer announced beyond the basic protocol.
struct ServiceExtensions {
  bool messageIds = false;        // a send request may carry the mail's Message-ID
  bool headers = false;           // mail carries its threading headers and types both ways
  std::int64_t requestLimit = 0;  // the largest request it takes, in bytes; 0: not said
};

// The record itself, in the order of its members. Reached only through
// Settings::Lock().
struct SettingsData {
  SettingsData();
  ~SettingsData();
  SettingsData(const SettingsData&) = delete;
  SettingsData& operator=(const SettingsData&) = delete;

  std::vector<MailAccount> accounts;
  UserRecord user;
  SyncConfig sync;
  SystemConfig system;
  std::vector<SenderFilter> filters;
  std::int32_t activeStatus = 0;
  bool registrationStatus = false;
  bool forcedUpgradePending = false;
  std::string imsi;
  bool loggedIn = false;  // never saved
  std::string platform = "POCKETPC";
  std::string osVersion = "6.0";
  std::string clientVersion = "4.1.2";
  std::string upgradeAddress;  // never saved
  std::string partnerId = "0";
  std::string mailInProgress;            // local.xml email_id_fetching
  std::vector<WaitingMail> waitingMail;  // mailwait.xml, oldest first
  FileTime lastCleanupTime = 0;
  FileTime lastProfileTime = 0;
  std::int32_t language = 0;
  NewsFlashSubscription newsFlash;
  std::unique_ptr<MailServerConfig> mailServerProposal;
  std::unique_ptr<PimSyncCounts> pimCounts;
  std::vector<PublicMailbox> publicMailboxes;  // never saved
  TrafficStatistics statistics;
  std::unique_ptr<RssCatalogue> catalogue;  // never null
  std::vector<FolderRecord> folders;
  bool lastRunFailed = false;           // never saved
  std::string sessionId;                // never saved; at most kSessionIdMaxLength characters
  ServiceExtensions serviceExtensions;  // never saved; replaced by every login

  // The order of the files' saves (SettingsSave.h); not part of the record.
  mutable SaveOrder saveOrder;

  // The service host and port that a reset gives the user record (the
  // built-in values unless site.xml names others).
  std::string defaultServer;
  std::int32_t defaultPort = 80;

  // Empties the account and filter lists and gives every saved value its
  // default (the user record gets defaultServer/defaultPort). The upgrade
  // address, public mailboxes, folders, catalogue, last-run-failed flag and
  // session id are left as they are; config synced and the news flash's
  // spare string keep their values.
  void Reset();
  // Restores the system settings' defaults, keeping show original, show
  // signature, signature and config synced (a different user logged in).
  void ResetSystem();
  // Sets the service host and port that a reset gives the user record and
  // gives them to the user record now. Call before the start-up read.
  void SetServiceDefaults(std::string server, std::int32_t port);

  // Account list, matched by identity as exact bytes. Find and DefaultAccount
  // return null when nothing matches; the pointer is valid until the list
  // changes. The default account is the first with isDefault set.
  MailAccount* FindAccount(std::string_view identity);
  const MailAccount* FindAccount(std::string_view identity) const;
  MailAccount* DefaultAccount();
  const MailAccount* DefaultAccount() const;
  // Appends; E_OUTOFMEMORY when the list cannot grow.
  Result AddAccount(MailAccount account);
  // Replaces the first account with the same identity; false when none.
  bool ReplaceAccount(MailAccount account);
  // Replaces every account with the same identity and clears the default
  // flag of every other account (even when none matched); false when none
  // matched.
  bool ReplaceAccountAsDefault(MailAccount account);
  // Removes the first account with the identity; false when none.
  bool RemoveAccount(std::string_view identity);
  void RemoveAllAccounts();

  // Filter list, matched by identity.
  Result AddFilter(SenderFilter filter);
  bool ReplaceFilter(SenderFilter filter);
  bool RemoveFilter(std::string_view identity);
  void RemoveAllFilters();

  // The waiting mail `identity`, or null. Valid until the list changes.
  WaitingMail* FindWaitingMail(std::string_view identity);
  // Adds `mail` (or replaces the entry of the same identity); beyond
  // kMaxWaitingMail the oldest entry is dropped, with a log line.
  void KeepWaitingMail(WaitingMail mail);
  // Removes the entry of `identity`; false when there was none.
  bool RemoveWaitingMail(std::string_view identity);

  Result AddFolder(FolderRecord folder);
  // Copies every member, the spare string included.
  void CopyNewsFlash(NewsFlashSubscription from);
};

// Owns the record and its lock. The lock is recursive and is a leaf: while
// holding it, never call into the engine, the session or a screen.
class Settings {
 public:
  class Locked {
   public:
    Locked(std::recursive_mutex& mutex, SettingsData& data) : guard_(mutex), data_(&data) {}
    SettingsData* operator->() const { return data_; }
    SettingsData& operator*() const { return *data_; }

   private:
    std::unique_lock<std::recursive_mutex> guard_;
    SettingsData* data_;
  };

  Settings() = default;
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  [[nodiscard]] Locked Lock() { return Locked(mutex_, data_); }

 private:
  std::recursive_mutex mutex_;
  SettingsData data_;
};

}  // namespace orv
