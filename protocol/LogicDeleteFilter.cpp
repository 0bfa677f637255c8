#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/SettingsLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"删除过滤帐户成功", "删除过滤帐户失败"};
}  // namespace

Result LogicDeleteFilter::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  AppendElement(type, "identity")->SetAttribute("value", event_.identity.c_str());
  return S_OK;
}

Result LogicDeleteFilter::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kFilter},
                  [&](SettingsData& settings) { settings.RemoveFilter(event_.identity); });
}

}  // namespace orv
