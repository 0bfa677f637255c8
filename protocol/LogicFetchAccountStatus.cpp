#include "base/Log.h"
#include "config/SettingsChange.h"
#include "protocol/AccountLogics.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"获取帐户状态成功", "获取帐户状态失败"};
}  // namespace

void LogicFetchAccountStatus::OnTransportError(Result) {}

Result LogicFetchAccountStatus::Build(Request& request) {
  return WriteTypedEnvelope(request, event_.category, event_.operation) != nullptr ? S_OK : E_FAIL;
}

// An identity the list does not hold is skipped rather than ending the
// refresh: the states already taken stay, and config.xml is saved with
// them, so memory and the file agree.
Result LogicFetchAccountStatus::Handle(const Response& response) {
  if (response.result != S_OK) {
    LogOutcome(kTexts, response.result);
    return response.result;
  }
  LogOutcome(kTexts, S_OK);
  int unknown = 0;
  const Result saved =
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
        for (const tinyxml2::XMLElement* element = PayloadElement(response.document, "account");
             element != nullptr; element = element->NextSiblingElement("account")) {
          MailAccount* account = locked->FindAccount(AttributeText(element, "identity"));
          if (account == nullptr) {
            ++unknown;
            continue;
          }
          account->status = AttributeNumber(element, "status");
        }
        locked.Save({SettingsFile::kConfig});
      });
  if (unknown > 0) logNumber("帐户状态中有本地没有的帐户，已跳过，个数", unknown);
  return saved;
}

}  // namespace orv
