#include "config/SettingsChange.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/SessionLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"更改密码成功", "更改密码失败"};
}  // namespace

Result LogicUpdatePassWord::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  AppendElement(type, "password")->SetAttribute("value", event_.password.c_str());
  return S_OK;
}

Result LogicUpdatePassWord::Handle(const Response& response) {
  const Result code = response.result;
  if (code != S_OK) return FailWith(event_, kTexts, code);
  const Result saved =
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
        locked->user.password = event_.password;
        locked.Save({SettingsFile::kConfig});
      });
  return SucceedWith(event_, kTexts, saved);
}

}  // namespace orv
