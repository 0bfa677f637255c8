#include "config/SettingsChange.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"
#include "protocol/SettingsLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"添加过滤帐户成功", "添加过滤帐户失败"};
}  // namespace

Result LogicCreateFilter::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  tinyxml2::XMLElement* filter = AppendElement(type, "filter");
  filter->SetAttribute("address", event_.filter.address.c_str());
  filter->SetAttribute("type", event_.filter.type);
  return S_OK;
}

Result LogicCreateFilter::Handle(const Response& response) {
  if (response.result != S_OK) return FailWith(event_, kTexts, response.result);
  SenderFilter filter = event_.filter;
  filter.identity = NewIdentity(response.document);
  Result added = S_OK;
  const Result saved =
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
        added = locked->AddFilter(std::move(filter));
        if (added == S_OK) locked.Save({SettingsFile::kFilter});
      });
  if (added != S_OK) return FailWith(event_, kTexts, added);
  return SucceedWith(event_, kTexts, saved);
}

}  // namespace orv
