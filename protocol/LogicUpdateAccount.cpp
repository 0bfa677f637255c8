#include "protocol/AccountElement.h"
#include "protocol/AccountLogics.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"更改帐户成功", "更新帐户失败"};
}  // namespace

Result LogicUpdateAccount::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  WriteAccountAttributes(*AppendElement(type, "account"), event_.account, AccountRequest::kUpdate);
  return S_OK;
}

Result LogicUpdateAccount::Handle(const Response& response) {
  return Conclude(response, kTexts, {SettingsFile::kConfig}, [&](SettingsData& settings) {
    if (event_.makeDefault) {
      settings.ReplaceAccountAsDefault(event_.account);
    } else {
      settings.ReplaceAccount(event_.account);
    }
  });
}

}  // namespace orv
