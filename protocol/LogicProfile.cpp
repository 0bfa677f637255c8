#include <cstdint>

#include "base/Log.h"
#include "config/SettingsChange.h"
#include "events/Messages.h"
#include "events/Report.h"
#include "platform/MessageRegistry.h"
#include "platform/UrlText.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"
#include "protocol/SessionLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{nullptr, "提交版本信息失败"};
}  // namespace

Result LogicProfile::Build(Request& request) {
  tinyxml2::XMLElement* payload = WriteEnvelope(request, event_.operation);
  if (payload == nullptr) return E_FAIL;
  const ProfileRecord& profile = event_.profile;
  AppendTextElement(payload, "platform", profile.platform);
  AppendTextElement(payload, "osversion", profile.osVersion);
  AppendTextElement(payload, "client", profile.client);
  AppendTextElement(payload, "device", profile.device);
  AppendTextElement(payload, "charset", profile.charset);
  AppendTextElement(payload, "screen", profile.screen);
  AppendTextElement(payload, "partnerid", profile.partnerId);
  return S_OK;
}

Result LogicProfile::Handle(const Response& response) {
  const Result code = response.result;
  ReportResult(event_, code);
  if (code != S_OK) {
    LogOutcome(kTexts, code);
    return code;
  }
  const tinyxml2::XMLElement* payload = ResponsePayload(response.document);
  const tinyxml2::XMLElement* upgrade =
      payload != nullptr ? payload->FirstChildElement("upgrade") : nullptr;
  if (upgrade == nullptr) {
    NoNewVersion();
    return S_OK;
  }
  logText("有新版本");
  const std::string url = AttributeText(upgrade, "url");
  context_.settings.Lock()->upgradeAddress = url;
  if (AttributeNumber(upgrade, "ismust") != 0) {
    MandatoryUpgrade(url);
  } else {
    OptionalUpgrade(url);
  }
  return S_OK;
}

void LogicProfile::NoNewVersion() {
  logText("没有新版本");
  if (context_.connecter != nullptr) context_.connecter->SendToMainWindow(UM_NEW_VERSION, 0);
  context_.settings.Lock()->forcedUpgradePending = false;
}

// A user who declines is handled by the main window: it keeps the pending
// flag, saves local.xml and closes the program.
void LogicProfile::MandatoryUpgrade(const std::string& url) {
  logText("必需的升级");
  if (!AskMainWindow(UM_FORCED_UPGRADE)) return;
  // The download opens all the same; a failed save is logged, and the next
  // start asks again.
  static_cast<void>(
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
        locked->forcedUpgradePending = false;
        locked.Save({SettingsFile::kLocal});
      }));
  OpenDownload(url);
}

void LogicProfile::OptionalUpgrade(const std::string& url) {
  logText("不是必需的升级");
  bool ask = false;
  // The user is asked all the same; a failed save is logged.
  static_cast<void>(
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
        if (locked->system.onlyMandatoryUpgrades) return;
        ask = true;
        locked->forcedUpgradePending = false;
        locked.Save({SettingsFile::kLocal});
      }));
  if (ask && AskMainWindow(UM_NEW_VERSION)) OpenDownload(url);
}

// The flag starts unanswered: a main window that is closing, or that goes
// away between being found and being asked, answers nothing, and the
// browser must not open unasked.
bool LogicProfile::AskMainWindow(std::uint32_t message) {
  if (context_.connecter == nullptr) return false;
  std::uint8_t answer = kUpgradeUnanswered;
  context_.connecter->SendToMainWindow(message, reinterpret_cast<MessageParam>(&answer));
  return answer == kUpgradeAccepted;
}

// Only web addresses reach the browser: the address comes from the service
// and must not make xdg-open start anything else.
void LogicProfile::OpenDownload(const std::string& url) {
  if (!IsWebUrl(url)) {
    logText("升级地址不是http或https网址,不打开");
    return;
  }
  if (!context_.openUrl || !context_.openUrl(url)) logText("打开升级地址失败");
}

}  // namespace orv
