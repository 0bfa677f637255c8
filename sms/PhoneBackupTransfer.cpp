#include "sms/PhoneBackupTransfer.h"

#include <vector>

#include "sms/NewSms.h"
#include "sms/PhoneBackupFile.h"
#include "sms/SMSHelper.h"

namespace orv {

Result ImportPhoneBackup(IMessageService& service, const std::string& path, int biasMinutes,
                         std::size_t& added) {
  added = 0;
  std::vector<SmsFolderRecords> folders;
  const Result result = ReadPhoneBackup(path, biasMinutes, folders);
  return result == S_OK ? StoreNewSms(service, biasMinutes, folders, added) : result;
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
