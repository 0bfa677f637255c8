#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/SettingsLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"更新过滤帐户成功", "更新过滤帐户失败"};
}  // namespace

Result LogicUpdateFilter::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  tinyxml2::XMLElement* filter = AppendElement(type, "filter");
  filter->SetAttribute("identity", event_.filter.identity.c_str());
  filter->SetAttribute("address", event_.filter.address.c_str());
  filter->SetAttribute("type", event_.filter.type);
  return S_OK;
}

Result LogicUpdateFilter::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kFilter, SettingsFile::kConfig},
                  [&](SettingsData& settings) { settings.ReplaceFilter(event_.filter); });
}

}  // namespace orv
