// Reading and writing the SMS store's folders for the backup and restore of
// the user's SMS messages. One helper serves one operation, on one thread.
#pragma once

#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "sms/SmsBackupList.h"
#include "sms/SmsRecord.h"

namespace orv {

class ISMSHelper {
 public:
  virtual ~ISMSHelper() = default;
  // Logs on and opens the store "SMS"; E_FAIL (nothing kept open) when
  // either is missing.
  virtual Result OpenSmsStore() = 0;
  // Appends the digest of every message of Drafts, Inbox, Outbox, Sent and
  // Deleted and their subfolders, in that order.
  virtual Result CollectDigests(std::vector<std::string>& digests) = 0;
  // Writes `records` as new messages into the folder of wire name `folder`;
  // any name but the five is a subfolder of the Inbox, created when
  // missing. E_FAIL when that folder cannot be opened.
  virtual Result RestoreFolder(const std::string& folder,
                               const std::vector<SmsRecord>& records) = 0;
  // Appends, per folder in the order above, the messages whose digest
  // `backedUp` does not hold; a folder without such messages is left out.
  virtual Result BuildBackup(const SmsBackupList& backedUp,
                             std::vector<SmsFolderRecords>& folders) = 0;
};

}  // namespace orv
