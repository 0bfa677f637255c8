#include "sms/NewSms.h"

#include <string>
#include <unordered_set>

#include "sms/SMSHelper.h"

namespace orv {

Result StoreNewSms(IMessageService& service, int biasMinutes,
                   std::vector<SmsFolderRecords>& folders, std::size_t& added) {
  added = 0;
  SMSHelper helper(service, biasMinutes);
  std::vector<std::string> digests;
  Result result = helper.OpenSmsStore();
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

}  // namespace orv
