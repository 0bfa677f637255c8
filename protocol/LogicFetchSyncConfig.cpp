#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"
#include "protocol/SettingsLogics.h"

namespace orv {

namespace {

constexpr OutcomeTexts kTexts{"下载配置信息成功", "下载配置信息失败"};

// Takes the values the element carries; absent ones keep theirs.
void ReadConfiguration(const tinyxml2::XMLElement* element, SyncConfig& sync) {
  ReadOptionalNumber(element, "allday", sync.allDay);
  ReadOptionalNumber(element, "weekday", sync.workingDays);
  ReadOptionalNumber(element, "starttime", sync.startTime);
  ReadOptionalNumber(element, "endtime", sync.endTime);
  ReadOptionalNumber(element, "pushtype", sync.pushType);
  ReadOptionalNumber(element, "filtertype", sync.filterType);
  ReadOptionalNumber(element, "validtime", sync.validTime);
  ReadOptionalNumber(element, "accountlimit", sync.accountLimit);
  // Read through a number because the stored field is a flag: any value other than 0 means true,
  // and an absent attribute leaves the flag alone.
  std::int32_t verified = 0;
  if (ReadOptionalNumber(element, "userverified", verified)) sync.userVerified = verified != 0;
  ReadOptionalNumber(element, "download", sync.download);
  ReadOptionalNumber(element, "spacing", sync.spacing);
  // Must follow the reads, since it takes the limit they left. It also runs when the answer has no
  // accountlimit, then passing the stored limit through again.
  sync.SetAccountLimitFromService(sync.accountLimit);
}

}  // namespace

Result LogicFetchSyncConfig::Build(Request& request) {
  return WriteTypedEnvelope(request, event_.category, event_.operation) != nullptr ? S_OK : E_FAIL;
}

Result LogicFetchSyncConfig::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kConfig}, [&](SettingsData& settings) {
    ReadConfiguration(PayloadElement(response.document, "configuration"), settings.sync);
  });
}

}  // namespace orv
