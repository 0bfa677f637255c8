#include "base/Log.h"
#include "protocol/Envelope.h"
#include "protocol/ResponseReading.h"
#include "protocol/SmsElement.h"
#include "protocol/SmsLogics.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"下载短信息成功", "下载短信息失败"};
}  // namespace

Result LogicFetchSMS::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, event_.category, event_.operation);
  if (type == nullptr) return E_FAIL;
  std::vector<std::string> digests;
  Result result = OpenSmsHelper(context_, helper_);
  if (result == S_OK) result = helper_->CollectDigests(digests);
  if (result != S_OK) return result;
  backedUp_.Load(SmsBackupList::PathIn(context_.programDirectory));
  // Either list empty: the record stays as loaded.
  if (!digests.empty() && !backedUp_.digests().empty()) backedUp_.KeepOnly(digests);
  for (const std::string& digest : digests) {
    AppendElement(type, "sms")->SetAttribute("md5", digest.c_str());
  }
  return S_OK;
}

// A folder that cannot be written keeps its messages out of sms.xml and
// the count, and the restore ends reported with that folder's failure.
Result LogicFetchSMS::Handle(const Response& response) {
  if (response.result != S_OK) return FailWith(event_, kTexts, response.result);
  LogOutcome(kTexts, S_OK);
  std::int32_t count = 0;
  Result restored = S_OK;
  for (const auto* folder = PayloadElement(response.document, "folder"); folder != nullptr;
       folder = folder->NextSiblingElement("folder")) {
    const char* name = folder->Attribute("name");
    if (name == nullptr) return S_OK;
    std::vector<SmsRecord> records;
    for (const auto* sms = folder->FirstChildElement("sms"); sms != nullptr;
         sms = sms->NextSiblingElement("sms")) {
      records.push_back(ReadSms(*sms));
    }
    const Result written = helper_->RestoreFolder(name, records);
    if (written != S_OK) {
      logNumber("短信息不能写入文件夹: ", written);
      restored = written;
      continue;
    }
    for (const SmsRecord& record : records) backedUp_.Append(record.md5);
    count += static_cast<std::int32_t>(records.size());
  }
  Result result = backedUp_.Save(SmsBackupList::PathIn(context_.programDirectory));
  if (result != S_OK) logNumber("sms.xml could not be saved: ", result);
  if (restored != S_OK) result = restored;
  ReportCount(event_, result, count);
  return result;
}

}  // namespace orv
