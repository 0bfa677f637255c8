#include "config/SettingsChange.h"
#include "protocol/AccountElement.h"
#include "protocol/AccountListRefresh.h"
#include "protocol/AccountLogics.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"添加帐户成功", "添加帐户失败"};
}  // namespace

void LogicCreateAccount::OnTransportError(Result) {
  ReportResult(event_, E_CREATE_ACCOUNT_TRANSPORT);
}

Result LogicCreateAccount::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  WriteAccountAttributes(*AppendElement(type, "account"), event_.account, AccountRequest::kCreate);
  return S_OK;
}

Result LogicCreateAccount::Handle(const Response& response) {
  if (response.result != S_OK) return FailWith(event_, kTexts, response.result);
  Result added = S_OK;
  const Result saved =
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
        added = locked->AddAccount(event_.account);
        if (added == S_OK) locked.Save({SettingsFile::kConfig});
      });
  if (added != S_OK) return FailWith(event_, kTexts, added);
  MarkAccountCreated();
  return SucceedWith(event_, kTexts, saved);
}

}  // namespace orv
