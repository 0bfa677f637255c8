#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/SettingsLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"更改配置信息成功", "更改配置信息失败"};
}  // namespace

Result LogicUpdateSyncConfig::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  const SyncConfig& sync = event_.sync;
  tinyxml2::XMLElement* configuration = AppendElement(type, "configuration");
  configuration->SetAttribute("allday", sync.allDay);
  configuration->SetAttribute("starttime", sync.startTime);
  configuration->SetAttribute("endtime", sync.endTime);
  configuration->SetAttribute("pushtype", sync.pushType);
  configuration->SetAttribute("filtertype", sync.filterType);
  configuration->SetAttribute("weekday", sync.workingDays);
  configuration->SetAttribute("validtime", sync.validTime);
  configuration->SetAttribute("accountlimit", sync.accountLimit);
  configuration->SetAttribute("spacing", sync.spacing);
  // Written as a number because tinyxml2 writes a bool as true or false.
  configuration->SetAttribute("userverified", sync.userVerified ? 1 : 0);
  configuration->SetAttribute("download", sync.download);
  return S_OK;
}

Result LogicUpdateSyncConfig::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kConfig},
                  [&](SettingsData& settings) { settings.sync = event_.sync; });
}

}  // namespace orv
