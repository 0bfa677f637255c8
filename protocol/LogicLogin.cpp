#include "base/Log.h"
#include "config/SettingsChange.h"
#include "events/Report.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ServiceExtensionsAnswer.h"
#include "protocol/SessionId.h"
#include "protocol/SessionLogics.h"

namespace orv {

namespace {

constexpr OutcomeTexts kTexts{"Login成功", "Login失败"};

bool RejectsUser(Result code) {
  return code == E_UNKNOWN_USER || code == E_WRONG_PASSWORD || code == E_USER_STATE;
}

}  // namespace

Result LogicLogin::Build(Request& request) {
  tinyxml2::XMLElement* payload = WriteEnvelope(request, event_.operation, "Login");
  AppendTextElement(payload, "username", event_.user.userName);
  AppendTextElement(payload, "password", event_.user.password);
  return S_OK;
}

Result LogicLogin::Handle(const Response& response) {
  const Result code = response.result;
  if (code != S_OK) {
    LogOutcome(kTexts, code);
    if (RejectsUser(code)) {
      // The screen is told the refusal; a failed save is logged.
      static_cast<void>(
          ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
            locked->activeStatus = 0;
            locked.Save({SettingsFile::kLocal});
          }));
    }
    // The screen that waits is the registration's: for it the name is taken.
    ReportResult(event_, event_.completesRegistration ? E_USER_EXISTS : code);
    return code;
  }
  // An answer that opens no session is a failed login, reported like an
  // unreadable answer: taking it for a success would only bring 407s and
  // a login after each.
  if (!StoreSessionId(context_.settings, response.document)) {
    logText("Login应答中没有可用的sessionid");
    LogOutcome(kTexts, E_WRONG_RESPONSE);
    ReportResult(event_, E_WRONG_RESPONSE);
    return E_WRONG_RESPONSE;
  }
  StoreServiceExtensions(context_.settings, response.document);
  LogOutcome(kTexts, S_OK);
  const Result saved = event_.completesRegistration ? CompleteRegistration() : S_OK;
  context_.reporter.OnOperationResult(S_OK);
  if (context_.sendQueue != nullptr) context_.sendQueue->LoggedIn();
  ReportResult(event_, saved);
  return saved;
}

Result LogicLogin::CompleteRegistration() {
  return ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
    locked->activeStatus = 1;
    locked->registrationStatus = true;
    locked.Save({SettingsFile::kLocal});
  });
}

}  // namespace orv
