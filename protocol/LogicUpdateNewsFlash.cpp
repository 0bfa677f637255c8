#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/SubscriptionLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"更改配置信息成功", "更改配置信息失败"};
}  // namespace

Result LogicUpdateNewsFlash::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  const NewsFlashSubscription& newsFlash = event_.newsFlash;
  // Both elements share the name newsflash and differ by identity; only the weather one carries a
  // subidentity. Each is written even when switched off: weather off and news on gives subscribed
  // 0, then 1.
  tinyxml2::XMLElement* weather = AppendElement(type, "newsflash");
  weather->SetAttribute("identity", newsFlash.weatherIdentity.c_str());
  weather->SetAttribute("subidentity", newsFlash.weatherCity.c_str());
  weather->SetAttribute("subscribed", newsFlash.weatherSubscribed ? 1 : 0);
  tinyxml2::XMLElement* news = AppendElement(type, "newsflash");
  news->SetAttribute("identity", newsFlash.newsIdentity.c_str());
  news->SetAttribute("subscribed", newsFlash.newsSubscribed ? 1 : 0);
  return S_OK;
}

Result LogicUpdateNewsFlash::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kConfig},
                  [&](SettingsData& settings) { settings.CopyNewsFlash(event_.newsFlash); });
}

}  // namespace orv
