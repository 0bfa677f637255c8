#include <memory>

#include "protocol/AccountLogics.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"

namespace orv {

namespace {

constexpr OutcomeTexts kTexts{"获取邮箱配置成功", "获取邮箱配置失败"};

// Without a `mailconfig` element every value is empty or 0.
std::unique_ptr<MailServerConfig> ReadProposal(const tinyxml2::XMLElement* element) {
  auto proposal = std::make_unique<MailServerConfig>();
  proposal->type = AttributeNumber(element, "type");
  proposal->receiveServer = AttributeText(element, "receive");
  proposal->receivePort = AttributeNumber(element, "rport");
  proposal->receiveSsl = AttributeFlag(element, "rssl");
  proposal->sendServer = AttributeText(element, "send");
  proposal->sendPort = AttributeNumber(element, "sport");
  proposal->sendSsl = AttributeFlag(element, "sssl");
  return proposal;
}

}  // namespace

Result LogicFetchMailConfig::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  AppendElement(type, "address")->SetAttribute("value", event_.address.c_str());
  return S_OK;
}

Result LogicFetchMailConfig::Handle(const Response& response) {
  return Conclude(response, kTexts, {}, [&](SettingsData& settings) {
    settings.mailServerProposal = ReadProposal(PayloadElement(response.document, "mailconfig"));
  });
}

}  // namespace orv
