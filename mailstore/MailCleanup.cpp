#include "mailstore/MailCleanup.h"

#include "base/Log.h"
#include "config/SettingsChange.h"
#include "mailstore/ClientStore.h"
#include "platform/Clock.h"
#include "store/StoreRoles.h"

namespace orv {
namespace {

constexpr std::int64_t kTicksPerMinute = 600'000'000;

const char* RoleName(PropTag role) {
  for (const StoreRole& known : kStoreRoles) {
    if (known.property == role) return known.displayName;
  }
  return "";
}

// Whether the message is to go: always when purging; otherwise only a mail
// the client stored itself, once it has been held longer than `days` days.
// Its Date says nothing of that (a mail may arrive long after it was
// written), and a file that another program put there has no time of
// storing and is never deleted.
bool IsDue(IMessage& message, int days, FileTime now) {
  if (days < 0) return true;
  std::vector<PropValue> values;
  if (message.GetProps({PROP_STORED_TIME}, values) != S_OK || !values[0].Holds(PROP_STORED_TIME)) {
    return false;
  }
  // Signed: a time of storing in the future (the clock was set back) is
  // young, not old.
  const std::int64_t ageMinutes =
      (static_cast<std::int64_t>(now) - static_cast<std::int64_t>(values[0].AsTime())) /
      kTicksPerMinute;
  return static_cast<std::int64_t>(days) * 1440 < ageMinutes;
}

void CleanFolder(IMsgStore& store, IMapiFolder& folder, int days, FileTime now) {
  std::unique_ptr<ITable> table;
  if (folder.GetContentsTable(table) != S_OK ||
      table->SetColumns({PR_ENTRYID, PR_MSG_STATUS}) != S_OK) {
    return;
  }
  std::vector<PropRow> rows;
  while (table->QueryRows(1, rows) == S_OK && rows.size() == 1) {
    const EntryId id = rows[0][0].AsBinary();
    std::unique_ptr<IMessage> message;
    if (store.OpenMessage(id, message) != S_OK) continue;
    const bool due = IsDue(*message, days, now);
    message.reset();
    if (!due) continue;
    if (const Result deleted = folder.DeleteMessages({id}); deleted != S_OK) {
      logNumber("An old mail could not be deleted: ", deleted);
    }
  }
}

}  // namespace

int CleanupDays(std::int32_t cleanTime) {
  switch (cleanTime) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
      return 7;
    case 4:
      return 30;
    case 5:
      return 99;
    default:
      // A value no screen offers (a hand-edited or damaged config.xml) must
      // not delete the user's mail: it keeps mail as "keep for ever" does.
      logNumber("clean_time is not one of 1-5, so mail is kept for 99 days: ", cleanTime);
      return 99;
  }
}

Result CleanClientStore(IMsgStore& store, int days) {
  static constexpr PropTag kPurged[] = {PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID,
                                        PR_CE_IPM_INBOX_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID,
                                        PR_IPM_SENTMAIL_ENTRYID};
  static constexpr PropTag kAged[] = {PR_CE_IPM_INBOX_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID,
                                      PR_IPM_SENTMAIL_ENTRYID};
  const FileTime now = Clock().UtcNow();
  auto clean = [&](PropTag role) {
    std::unique_ptr<IMapiFolder> folder;
    if (OpenStoreFolder(store, role, folder) != S_OK) {
      logPair("A mail folder could not be opened for cleaning: ", RoleName(role));
      return;
    }
    CleanFolder(store, *folder, days, now);
  };
  if (days == -1) {
    for (const PropTag role : kPurged) clean(role);
  } else {
    for (const PropTag role : kAged) clean(role);
  }
  return S_OK;
}

void CleanOldMailIfDue(IMessageService& service, Settings& settings,
                       const std::string& programDirectory) {
  const FileTime now = Clock().UtcNow();
  std::uint32_t lastHigh = 0;
  std::int32_t active = 0;
  std::int32_t cleanTime = 0;
  {
    auto s = settings.Lock();
    lastHigh = static_cast<std::uint32_t>(s->lastCleanupTime >> 32);
    active = s->activeStatus;
    cleanTime = s->sync.cleanTime;
  }
  // Days since the last cleaning in the handset's arithmetic: the high word
  // of a FILETIME counts units of about 429 seconds.
  const std::uint32_t nowHigh = static_cast<std::uint32_t>(now >> 32);
  const std::uint32_t days = (nowHigh - lastHigh) * 429u / 3600u / 24u;
  if (days <= 1 || active != 1) return;
  logNumber("旧邮件天数", cleanTime);
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  if (OpenClientStore(service, session, store) != S_OK) return;
  // It logs each mail it could not delete.
  static_cast<void>(CleanClientStore(*store, CleanupDays(cleanTime)));
  // A time that local.xml could not take (the failed save is logged) holds
  // for this run; the next start cleans again.
  static_cast<void>(ChangeSettings(settings, programDirectory, [now](SettingsEdit& s) {
    s->lastCleanupTime = now;
    s.Save({SettingsFile::kLocal});
  }));
}

}  // namespace orv
