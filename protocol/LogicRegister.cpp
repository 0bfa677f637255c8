#include <memory>

#include "base/Log.h"
#include "config/SettingsChange.h"
#include "events/PostOrLog.h"
#include "events/Report.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ServiceExtensionsAnswer.h"
#include "protocol/SessionId.h"
#include "protocol/SessionLogics.h"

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
  if (code == E_USER_EXISTS && LogInAsStoredUser()) return code;
  if (code != S_OK) {
    LogOutcome(kTexts, code);
    context_.settings.Lock()->registrationStatus = false;
    ReportResult(event_, code);
    return code;
  }
  const bool session = StoreSessionId(context_.settings, response.document);
  StoreServiceExtensions(context_.settings, response.document);
  const Result saved =
      ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& locked) {
        // The service has registered the user even when its answer opened no
        // session: the record keeps the name and password, so that registering
        // again (which the service refuses with 403) logs in with them.
        locked->user.userName = event_.userName;
        locked->user.password = event_.password;
        locked->registrationStatus = session;
        if (session) locked->activeStatus = 1;
        if (session) {
          locked.Save({SettingsFile::kConfig, SettingsFile::kLocal});
        } else {
          locked.Save({SettingsFile::kConfig});
        }
      });
  if (!session) {
    // Reported like an unreadable answer: no session, so no login.
    logText("Register应答中没有可用的sessionid");
    LogOutcome(kTexts, E_WRONG_RESPONSE);
    ReportResult(event_, E_WRONG_RESPONSE);
    return E_WRONG_RESPONSE;
  }
  context_.reporter.OnOperationResult(S_OK);
  if (context_.sendQueue != nullptr) context_.sendQueue->LoggedIn();
  ReportResult(event_, saved);
  return saved;
}

// A registration whose answer was lost (the program ended between saving
// the user and saving the registration, or the answer opened no session)
// is repeated by the user and refused as a taken name. When the name and
// password are those of the stored user record, the user is ours: a login
// with them completes the registration, and its result goes to the screen.
bool LogicRegister::LogInAsStoredUser() {
  UserRecord user;
  {
    auto locked = context_.settings.Lock();
    user = locked->user;
    if (user.userName.empty() || user.userName != event_.userName ||
        user.password != event_.password) {
      return false;
    }
    locked->registrationStatus = false;
  }
  logText("用户名已注册且与保存的帐号相同，用它登录");
  auto login = std::make_unique<EventLogin>(std::move(user), event_.GetWindow());
  login->completesRegistration = true;
  PostOrLog(context_.reporter, std::move(login),
            "The login after the registration could not be queued: ");
  return true;
}

}  // namespace orv
