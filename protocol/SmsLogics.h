// The SMS family (category 14): the backup of the SMS store's messages to
// the service and their restore. Its operation classes and the table that
// gives them to the factory. Each operation makes its SMS helper when it
// writes its request; without an SMS store in the context the request is
// not sent (E_FAIL).
#pragma once

#include <memory>
#include <span>

#include "events/Events.h"
#include "protocol/LogicBase.h"
#include "protocol/LogicTable.h"
#include "sms/ISMSHelper.h"
#include "sms/SmsBackupList.h"

namespace orv {

// The family's table, for the factory.
std::span<const LogicEntry> SmsLogics();

// Makes the SMS helper over the context's SMS store and opens the store;
// E_FAIL when the context has none or the store cannot be opened.
Result OpenSmsHelper(const LogicContext& context, std::unique_ptr<ISMSHelper>& helper);

// The upload of the messages sms.xml does not list, folder by folder.
class LogicUpdateSMS final : public LogicBase<EventUpdateSMS> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: the digest of every `sms` answered without an error code
  // joins sms.xml, which is saved; their count is reported. A refused
  // message is offered again next time.
  Result Handle(const Response& response) override;

  SmsBackupList backedUp_;
};

// The restore: the request lists the digest of every message in the store;
// the answer brings, folder by folder, the messages the store lacks.
class LogicFetchSMS final : public LogicBase<EventFetchSMS> {
 public:
  using LogicBase::LogicBase;

 private:
  Result Build(Request& request) override;
  // Success: each folder's messages are written into the store and their
  // digests join sms.xml, which is saved once all are; the count is
  // reported. A folder without a name ends the handling there: what came
  // before it is stored, sms.xml is not saved and nothing is reported.
  Result Handle(const Response& response) override;

  std::unique_ptr<ISMSHelper> helper_;
  SmsBackupList backedUp_;
};

}  // namespace orv
