#include "protocol/SmsLogics.h"

#include "platform/Clock.h"
#include "sms/SMSHelper.h"

namespace orv {

namespace {

constexpr LogicEntry kSmsLogics[] = {
    {kCatSms, kOpFetch, &MakeLogic<LogicFetchSMS, EventFetchSMS>},
    {kCatSms, kOpUpdate, &MakeLogic<LogicUpdateSMS, EventUpdateSMS>},
};

}  // namespace

std::span<const LogicEntry> SmsLogics() { return kSmsLogics; }

Result OpenSmsHelper(const LogicContext& context, std::unique_ptr<ISMSHelper>& helper) {
  if (context.smsMessages == nullptr) return E_FAIL;
  auto opened = std::make_unique<SMSHelper>(*context.smsMessages, Clock().BiasMinutes());
  const Result result = opened->OpenSmsStore();
  if (result == S_OK) helper = std::move(opened);
  return result;
}

}  // namespace orv
