#include "config/Settings.h"

#include <algorithm>
#include <new>

#include "base/Log.h"
#include "config/RssCatalogue.h"
#include "config/SiteSettings.h"
#include "config/SystemLanguage.h"

namespace orv {
namespace {

// The list type is a template parameter so that a const list yields a const iterator; both
// FindAccount overloads and the filter methods share the search. The first match wins.
template <class List>
auto FindByIdentity(List& list, std::string_view identity) {
  return std::find_if(list.begin(), list.end(),
                      [&](const auto& entry) { return entry.identity == identity; });
}

template <class List>
auto FindDefault(List& list) {
  return std::find_if(list.begin(), list.end(),
                      [](const MailAccount& account) { return account.isDefault; });
}

// The entry is taken by value and moved in. push_back leaves the list as it was when it cannot
// grow, so E_OUTOFMEMORY means nothing was added. Only that growth is caught; a copy made for the
// argument can throw in the caller.
template <class List, class Entry>
Result Append(List& list, Entry entry) {
  try {
    list.push_back(std::move(entry));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

SettingsData::SettingsData() : catalogue(std::make_unique<RssCatalogue>()) {
  const SiteSettings builtIn;
  defaultServer = builtIn.serviceHost;
  defaultPort = builtIn.servicePort;
  // Must come after the two defaults are set, because the reset copies them into the user record.
  Reset();
}

// Defined here, where RssCatalogue.h is included: the header only forward-declares the class, and
// unique_ptr needs the complete type to delete it.
SettingsData::~SettingsData() = default;

void SettingsData::Reset() {
  accounts.clear();
  filters.clear();
  user = UserRecord{};
  user.server = defaultServer;
  user.port = defaultPort;
  sync = SyncConfig{};
  newsFlash.weatherIdentity = "1";
  newsFlash.weatherCity = "010";
  newsFlash.weatherSubscribed = true;
  newsFlash.newsIdentity = "2";
  newsFlash.newsSubscribed = true;
  const bool configSynced = system.configSynced;
  system = SystemConfig{};
  system.configSynced = configSynced;
  statistics = TrafficStatistics{};
  activeStatus = 0;
  registrationStatus = false;
  forcedUpgradePending = false;
  loggedIn = false;
  lastCleanupTime = 0;
  lastProfileTime = 0;
  imsi.clear();
  mailInProgress.clear();
  waitingMail.clear();
  partnerId = "0";
  platform = "POCKETPC";
  osVersion = "6.0";
  clientVersion = "4.1.2";
  language = SystemLanguage();
  mailServerProposal.reset();
  pimCounts.reset();
}

void SettingsData::ResetSystem() {
  SystemConfig fresh;
  fresh.showOriginal = system.showOriginal;
  fresh.showSignature = system.showSignature;
  fresh.signature = std::move(system.signature);
  fresh.configSynced = system.configSynced;
  system = std::move(fresh);
}

void SettingsData::SetServiceDefaults(std::string server, std::int32_t port) {
  defaultServer = std::move(server);
  defaultPort = port;
  // Reads defaultServer because the parameter has been moved from. A host already loaded into the
  // user record is overwritten here.
  user.server = defaultServer;
  user.port = defaultPort;
}

MailAccount* SettingsData::FindAccount(std::string_view identity) {
  const auto found = FindByIdentity(accounts, identity);
  return found != accounts.end() ? &*found : nullptr;
}

const MailAccount* SettingsData::FindAccount(std::string_view identity) const {
  const auto found = FindByIdentity(accounts, identity);
  return found != accounts.end() ? &*found : nullptr;
}

MailAccount* SettingsData::DefaultAccount() {
  const auto found = FindDefault(accounts);
  return found != accounts.end() ? &*found : nullptr;
}

const MailAccount* SettingsData::DefaultAccount() const {
  const auto found = FindDefault(accounts);
  return found != accounts.end() ? &*found : nullptr;
}

Result SettingsData::AddAccount(MailAccount account) {
  return Append(accounts, std::move(account));
}

bool SettingsData::ReplaceAccount(MailAccount account) {
  MailAccount* found = FindAccount(account.identity);
  if (found == nullptr) return false;
  *found = std::move(account);
  return true;
}

bool SettingsData::ReplaceAccountAsDefault(MailAccount account) {
  const auto matches = std::count_if(accounts.begin(), accounts.end(), [&](const MailAccount& e) {
    return e.identity == account.identity;
  });
  // Identities are unique, but should the list hold one twice, every copy is
  // made before anything changes, so running out of memory changes nothing.
  std::vector<MailAccount> copies;
  try {
    copies.assign(matches > 1 ? static_cast<std::size_t>(matches - 1) : 0, account);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The last match takes account by move, which leaves account.identity unspecified, so the
  // pointer then switches to the stored entry and later accounts are still compared with the right
  // text. With two matches one copy is made: the first match takes the copy, the second takes
  // account itself, and the other entries only lose their default flag.
  const std::string* identity = &account.identity;
  for (MailAccount& entry : accounts) {
    if (entry.identity != *identity) {
      entry.isDefault = false;
    } else if (!copies.empty()) {
      entry = std::move(copies.back());
      copies.pop_back();
    } else {
      entry = std::move(account);
      identity = &entry.identity;
    }
  }
  return matches > 0;
}

bool SettingsData::RemoveAccount(std::string_view identity) {
  const auto found = FindByIdentity(accounts, identity);
  if (found == accounts.end()) return false;
  accounts.erase(found);
  return true;
}

void SettingsData::RemoveAllAccounts() { accounts.clear(); }

Result SettingsData::AddFilter(SenderFilter filter) { return Append(filters, std::move(filter)); }

bool SettingsData::ReplaceFilter(SenderFilter filter) {
  const auto found = FindByIdentity(filters, filter.identity);
  if (found == filters.end()) return false;
  *found = std::move(filter);
  return true;
}

bool SettingsData::RemoveFilter(std::string_view identity) {
  const auto found = FindByIdentity(filters, identity);
  if (found == filters.end()) return false;
  filters.erase(found);
  return true;
}

void SettingsData::RemoveAllFilters() { filters.clear(); }

WaitingMail* SettingsData::FindWaitingMail(std::string_view identity) {
  const auto found =
      std::find_if(waitingMail.begin(), waitingMail.end(),
                   [&](const WaitingMail& mail) { return mail.identity == identity; });
  return found != waitingMail.end() ? &*found : nullptr;
}

void SettingsData::KeepWaitingMail(WaitingMail mail) {
  if (WaitingMail* known = FindWaitingMail(mail.identity)) {
    *known = std::move(mail);
    return;
  }
  if (waitingMail.size() >= kMaxWaitingMail) {
    logPair("Too many mails wait to be fetched again; this one is given up: ",
            waitingMail.front().identity);
    waitingMail.erase(waitingMail.begin());
  }
  waitingMail.push_back(std::move(mail));
}

bool SettingsData::RemoveWaitingMail(std::string_view identity) {
  return std::erase_if(waitingMail,
                       [&](const WaitingMail& mail) { return mail.identity == identity; }) > 0;
}

Result SettingsData::AddFolder(FolderRecord folder) { return Append(folders, std::move(folder)); }

void SettingsData::CopyNewsFlash(NewsFlashSubscription from) { newsFlash = std::move(from); }

}  // namespace orv
