#include "config/RssCatalogue.h"
#include "config/SettingsChange.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"
#include "protocol/SubscriptionLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"下载RSS成功", "下载RSS失败"};
}  // namespace

Result LogicFetchRss::Build(Request& request) {
  return WriteTypedEnvelope(request, event_.category, event_.operation) != nullptr ? S_OK : E_FAIL;
}

Result LogicFetchRss::Handle(const Response& response) {
  if (response.result != S_OK) return FailWith(event_, kTexts, response.result);
  const tinyxml2::XMLElement* payload = ResponsePayload(response.document);
  Result replaced = S_OK;
  const Result saved =
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
        RssCatalogue& catalogue = *locked->catalogue;
        replaced = payload != nullptr ? catalogue.ReplaceRoot(*payload)
                                      : catalogue.ReplaceRootWithDefault();
        if (replaced == S_OK) {
          catalogue.Root()->SetName("rss");
          locked.Save({SettingsFile::kCatalogue});
        }
      });
  if (replaced != S_OK) return FailWith(event_, kTexts, replaced);
  return SucceedWith(event_, kTexts, saved);
}

}  // namespace orv
