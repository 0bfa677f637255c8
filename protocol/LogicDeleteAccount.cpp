#include <memory>

#include "config/SettingsChange.h"
#include "events/PostOrLog.h"
#include "protocol/AccountLogics.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"删除帐户成功", "删除帐户失败"};
}  // namespace

Result LogicDeleteAccount::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  AppendElement(type, "identity")->SetAttribute("value", event_.identity.c_str());
  return S_OK;
}

Result LogicDeleteAccount::Handle(const Response& response) {
  if (response.result != S_OK) return FailWith(event_, kTexts, response.result);
  LogOutcome(kTexts, S_OK);
  bool fetchAgain = false;
  const Result saved =
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
        locked->RemoveAccount(event_.identity);
        std::vector<MailAccount>& accounts = locked->accounts;
        if (!accounts.empty() && locked->DefaultAccount() == nullptr) {
          accounts.front().isDefault = true;
          // With several left the service may have chosen another one; the
          // download tells.
          fetchAgain = accounts.size() >= 2;
        }
        locked.Save({SettingsFile::kConfig});
      });
  if (fetchAgain) {
    PostOrLog(context_.reporter, std::make_unique<EventFetchAccount>(),
              "The accounts could not be fetched again: ");
  }
  ReportResult(event_, saved);
  return saved;
}

}  // namespace orv
