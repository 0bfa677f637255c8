#include "base/Log.h"
#include "config/RssCatalogue.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"
#include "protocol/SubscriptionLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"创建RSS成功", "创建RSS失败"};
}  // namespace

Result LogicCreateRss::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  tinyxml2::XMLElement* feed = AppendElement(type, "rss");
  feed->SetAttribute("name", event_.name.c_str());
  feed->SetAttribute("address", event_.address.c_str());
  return S_OK;
}

// Without a custom category in the catalogue nothing is added, but the
// file is still written.
Result LogicCreateRss::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kCatalogue}, [&](SettingsData& settings) {
    if (!settings.catalogue->AddOwnFeed(NewIdentity(response.document), event_.name)) {
      logText("The new feed has no custom category to go into");
    }
  });
}

}  // namespace orv
