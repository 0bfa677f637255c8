#include "events/Report.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/SessionLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"验证帐号成功", "验证帐号失败"};
}  // namespace

Result LogicVerifyUser::Build(Request& request) {
  tinyxml2::XMLElement* payload = WriteEnvelope(request, event_.operation);
  if (payload == nullptr) return E_FAIL;
  AppendTextElement(payload, "ticket", event_.ticket);
  return S_OK;
}

Result LogicVerifyUser::Handle(const Response& response) {
  const Result code = response.result;
  if (code != S_OK) return FailWith(event_, kTexts, code);
  LogOutcome(kTexts, S_OK);
  ReportResult(event_, S_OK);
  return S_OK;
}

}  // namespace orv
