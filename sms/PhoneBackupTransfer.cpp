#include "sms/PhoneBackupTransfer.h"

#include <unordered_set>
#include <vector>

#include "sms/PhoneBackupFile.h"
#include "sms/SMSHelper.h"

namespace orv {

Result ImportPhoneBackup(IMessageService& service, const std::string& path, int biasMinutes,
                         std::size_t& added) {
  added = 0;
  std::vector<SmsFolderRecords> folders;
  Result result = ReadPhoneBackup(path, biasMinutes, folders);
  SMSHelper helper(service, biasMinutes);
  std::vector<std::string> digests;
  if (result == S_OK) result = helper.OpenSmsStore();
  if (result == S_OK) result = helper.CollectDigests(digests);
  std::unordered_set<std::string> held(digests.begin(), digests.end());
  for (SmsFolderRecords& folder : folders) {
    if (result != S_OK) break;
    std::vector<SmsRecord> fresh;
    for (SmsRecord& record : folder.messages) {
      if (held.insert(record.md5).second) fresh.push_back(std::move(record));
    }
    if (fresh.empty()) continue;
    result = helper.RestoreFolder(folder.name, fresh);
    if (result == S_OK) added += fresh.size();
  }
  return result;
}

Result ExportPhoneBackup(IMessageService& service, const std::string& path, int biasMinutes,
                         std::size_t& written) {
  written = 0;
  SMSHelper helper(service, biasMinutes);
  std::vector<SmsFolderRecords> folders;
  Result result = helper.OpenSmsStore();
  if (result == S_OK) result = helper.BuildBackup(SmsBackupList(), folders);
  if (result == S_OK) result = WritePhoneBackup(path, folders);
  if (result != S_OK) return result;
  for (const SmsFolderRecords& folder : folders) written += folder.messages.size();
  return S_OK;
}

}  // namespace orv
