#include <string>

#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"
#include "protocol/SubscriptionLogics.h"

namespace orv {

namespace {

constexpr OutcomeTexts kTexts{"下载墨隼快报配置成功", "下载墨隼快报配置失败"};
constexpr char kWeather[] = "1";
constexpr char kNews[] = "2";

// The target changes only when a number was read: "0" gives false, "1" gives true, and a missing
// attribute keeps the old value.
void ReadFlag(const tinyxml2::XMLElement* element, bool& target) {
  std::int32_t number = 0;
  if (ReadOptionalNumber(element, "subscribed", number)) target = number != 0;
}

// Takes the values of one `newsflash` element; other identities are ignored.
void ReadNewsFlash(const tinyxml2::XMLElement* element, NewsFlashSubscription& newsFlash) {
  const std::string identity = AttributeText(element, "identity");
  if (identity == kWeather) {
    newsFlash.weatherIdentity = kWeather;
    ReadOptionalText(element, "subidentity", newsFlash.weatherCity);
    ReadFlag(element, newsFlash.weatherSubscribed);
  } else if (identity == kNews) {
    newsFlash.newsIdentity = kNews;
    ReadFlag(element, newsFlash.newsSubscribed);
  }
}

}  // namespace

Result LogicFetchNewsFlash::Build(Request& request) {
  return WriteTypedEnvelope(request, event_.category, event_.operation) != nullptr ? S_OK : E_FAIL;
}

Result LogicFetchNewsFlash::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kConfig}, [&](SettingsData& settings) {
    NewsFlashSubscription newsFlash = settings.newsFlash;
    for (const tinyxml2::XMLElement* element = PayloadElement(response.document, "newsflash");
         element != nullptr; element = element->NextSiblingElement("newsflash")) {
      ReadNewsFlash(element, newsFlash);
    }
    settings.CopyNewsFlash(std::move(newsFlash));
  });
}

}  // namespace orv
