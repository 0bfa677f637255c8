#include "protocol/LogicRegister.h"

#include "base/Log.h"
#include "config/SettingsSave.h"
#include "events/Report.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/SessionId.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{nullptr, "注册失败"};
}  // namespace

Result LogicRegister::Build(Request& request) {
  std::string partnerId;
  {
    auto locked = context_.settings.Lock();
    partnerId = locked->partnerId;
  }
  tinyxml2::XMLElement* payload = WriteEnvelope(request, event_.operation);
  if (payload == nullptr) return E_FAIL;
  AppendTextElement(payload, "username", event_.userName);
  AppendTextElement(payload, "password", event_.password);
  // The service expects this element name with its trailing blank.
  AppendTextElement(payload, "partnerid ", partnerId);
  return S_OK;
}

Result LogicRegister::Handle(const Response& response) {
  const Result code = response.result;
  if (code != S_OK) {
    LogOutcome(kTexts, code);
    context_.settings.Lock()->registrationStatus = false;
    ReportResult(event_, code);
    return code;
  }
  // An answer that opens no session is a failed registration, reported
  // like an unreadable answer.
  if (!StoreSessionId(context_.settings, response.document)) {
    logText("Register应答中没有可用的sessionid");
    LogOutcome(kTexts, E_WRONG_RESPONSE);
    context_.settings.Lock()->registrationStatus = false;
    ReportResult(event_, E_WRONG_RESPONSE);
    return E_WRONG_RESPONSE;
  }
  SettingsSave save;
  {
    auto locked = context_.settings.Lock();
    locked->user.userName = event_.userName;
    locked->user.password = event_.password;
    locked->activeStatus = 1;
    locked->registrationStatus = true;
    save = SettingsSave::Take(context_.programDirectory, *locked,
                              {SettingsFile::kConfig, SettingsFile::kLocal});
  }
  save.Write();
  context_.reporter.OnOperationResult(S_OK);
  ReportResult(event_, S_OK);
  return S_OK;
}

}  // namespace orv
