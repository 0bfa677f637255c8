#include "base/Log.h"
#include "config/RssCatalogue.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/SubscriptionLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"提交RSS成功", "提交RSS失败"};
}  // namespace

Result LogicUpdateRss::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  for (const std::string& identity : event_.subscribed) {
    AppendElement(type, "rss")->SetAttribute("identity", identity.c_str());
  }
  return S_OK;
}

// An identity the catalogue does not hold marks nothing.
Result LogicUpdateRss::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kCatalogue}, [&](SettingsData& settings) {
    if (const Result cleared = settings.catalogue->ClearMarks(); cleared != S_OK) {
      logNumber("The RSS subscriptions could not be cleared: ", cleared);
    }
    for (const std::string& identity : event_.subscribed) settings.catalogue->MarkFeed(identity);
  });
}

}  // namespace orv
