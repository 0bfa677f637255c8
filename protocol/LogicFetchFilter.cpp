#include <vector>

#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"
#include "protocol/SettingsLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"下载过滤帐户成功", "下载过滤帐户失败"};
}  // namespace

Result LogicFetchFilter::Build(Request& request) {
  return WriteTypedEnvelope(request, event_.category, event_.operation) != nullptr ? S_OK : E_FAIL;
}

Result LogicFetchFilter::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kFilter}, [&](SettingsData& settings) {
    std::vector<SenderFilter> filters;
    for (const tinyxml2::XMLElement* element = PayloadElement(response.document, "filter");
         element != nullptr; element = element->NextSiblingElement("filter")) {
      filters.push_back({AttributeText(element, "identity"), AttributeNumber(element, "type"),
                         AttributeText(element, "address")});
    }
    settings.filters = std::move(filters);
  });
}

}  // namespace orv
