// The SMS helper over the messaging store: each SMS is one message whose
// subject is its text (or, when that is empty, its body), whose sender is
// the sender's number and whose recipients of type To are the numbers it
// went to.
#pragma once

#include <memory>

#include "sms/ISMSHelper.h"
#include "store/IMessageService.h"

namespace orv {

class SMSHelper final : public ISMSHelper {
 public:
  // Borrows `service`; `biasMinutes` is the zone the upload's times are
  // written for (local = UTC - bias).
  SMSHelper(IMessageService& service, int biasMinutes);
  ~SMSHelper() override;
  SMSHelper(const SMSHelper&) = delete;
  SMSHelper& operator=(const SMSHelper&) = delete;

  Result OpenSmsStore() override;
  Result CollectDigests(std::vector<std::string>& digests) override;
  Result RestoreFolder(const std::string& folder, const std::vector<SmsRecord>& records) override;
  Result BuildBackup(const SmsBackupList& backedUp,
                     std::vector<SmsFolderRecords>& folders) override;

 private:
  IMessageService& service_;
  const int biasMinutes_;
  std::unique_ptr<IMsgSession> session_;
  std::unique_ptr<IMsgStore> store_;
};

}  // namespace orv
