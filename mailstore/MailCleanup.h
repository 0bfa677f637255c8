// Removing old mail from the client's store: by age on the application's
// timer, and all of it when the client is reset.
#pragma once

#include <cstdint>
#include <string>

#include "config/Settings.h"
#include "platform/ResultCodes.h"
#include "store/IMessageService.h"

namespace orv {

// The days that the "clean_time" setting keeps mail: 1 → 1, 2 → 3, 3 → 7,
// 4 → 30, 5 → 99; any other value also keeps mail for 99 days and logs one
// line with the value (it is called once per cleaning).
int CleanupDays(std::int32_t cleanTime);

// With `days` = -1 deletes every message of Drafts, Outbox, Inbox, Deleted
// Items and Sent Items; otherwise deletes the messages of Inbox, Deleted
// Items and Sent Items that the client stored more than `days` days ago
// (PROP_STORED_TIME). The Inbox's subfolders are not visited. A message
// that cannot be opened or has no time of storing (another program's) is
// kept; a folder that cannot be opened is skipped with a log line; failed
// deletions are passed over.
Result CleanClientStore(IMsgStore& store, int days);

// Called on every tick of the application's timer: once the last cleaning
// ("last_sp") is about two days old and the account is active, cleans the
// client's store by "clean_time" and stores the time in local.xml in
// `programDirectory`. When the store cannot be opened nothing is stored,
// so the next tick tries again.
void CleanOldMailIfDue(IMessageService& service, Settings& settings,
                       const std::string& programDirectory);

}  // namespace orv
