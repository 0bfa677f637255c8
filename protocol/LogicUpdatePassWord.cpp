/*
 * Sends the new password and, only after a success answer, stores it in the user record, so a
 * refused change leaves the stored password as it was.
 */
#include "protocol/LogicUpdatePassWord.h"

#include "config/SettingsSave.h"
#include "events/Report.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"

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
  SettingsSave save;
  {
    auto locked = context_.settings.Lock();
    locked->user.password = event_.password;
    // Taken under the same lock as the change, so it includes the new password; the write follows
    // once the lock is released, keeping file access out of it.
    save = SettingsSave::Take(context_.programDirectory, *locked, {SettingsFile::kConfig});
  }
  save.Write();
  LogOutcome(kTexts, S_OK);
  ReportResult(event_, S_OK);
  return S_OK;
}

}  // namespace orv
