#include "base/Log.h"
#include "protocol/Envelope.h"
#include "protocol/ResponseReading.h"
#include "protocol/SmsElement.h"
#include "protocol/SmsLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"提交短信息成功", "提交短信息失败"};
}  // namespace

// A store that cannot be read abandons the request: an upload of nothing
// would tell the user that everything is backed up.
Result LogicUpdateSMS::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  backedUp_.Load(SmsBackupList::PathIn(context_.programDirectory));
  std::unique_ptr<ISMSHelper> helper;
  std::vector<SmsFolderRecords> folders;
  Result result = OpenSmsHelper(context_, helper);
  if (result == S_OK) result = helper->BuildBackup(backedUp_, folders);
  if (result != S_OK) return result;
  for (const SmsFolderRecords& folder : folders) {
    tinyxml2::XMLElement* element = AppendElement(type, "folder");
    element->SetAttribute("name", folder.name.c_str());
    for (const SmsRecord& record : folder.messages) {
      WriteSmsAttributes(*AppendElement(element, "sms"), record);
    }
  }
  return S_OK;
}

Result LogicUpdateSMS::Handle(const Response& response) {
  if (response.result != S_OK) return FailWith(event_, kTexts, response.result);
  LogOutcome(kTexts, S_OK);
  std::int32_t count = 0;
  for (const auto* sms = PayloadElement(response.document, "sms"); sms != nullptr;
       sms = sms->NextSiblingElement("sms")) {
    if (AttributeNumber(sms, "errorcode") != 0) continue;
    backedUp_.Append(AttributeText(sms, "md5"));
    ++count;
  }
  const Result saved = backedUp_.Save(SmsBackupList::PathIn(context_.programDirectory));
  if (saved != S_OK) logNumber("sms.xml could not be saved: ", saved);
  ReportCount(event_, saved, count);
  return saved;
}

}  // namespace orv
