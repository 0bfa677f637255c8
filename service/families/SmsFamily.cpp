#include "service/families/SmsFamily.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "base/XmlElements.h"
#include "service/base/ServiceCodes.h"
#include "service/families/HandlerOutcome.h"

namespace orv::service {
namespace {

using tinyxml2::XMLElement;

constexpr std::size_t kMaxSmsTimeBytes = 128;

bool IsDigest(const std::string& md5) {
  if (md5.size() != 32) return false;
  for (const char c : md5) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// 0 for a message the service keeps; the code it is answered with else.
Result Check(const BackedUpSms& sms) {
  if (!IsDigest(sms.md5) || sms.folder.empty()) return kErrorBadRequest;
  if (sms.folder.size() > kMaxSmsFolderBytes || sms.time.size() > kMaxSmsTimeBytes ||
      sms.from.size() > kMaxSmsAddressBytes || sms.to.size() > kMaxSmsAddressBytes ||
      sms.content.size() > kMaxSmsContentBytes) {
    return kErrorOverLimit;
  }
  return S_OK;
}

}  // namespace

Result HandleUpdateSms(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::vector<BackedUpSms> kept;
  std::vector<std::pair<std::string, Result>> answers;
  for (const XMLElement* folder = call.payload->FirstChildElement("folder"); folder != nullptr;
       folder = folder->NextSiblingElement("folder")) {
    const std::string name = AttributeText(folder, "name");
    for (const XMLElement* sms = folder->FirstChildElement("sms"); sms != nullptr;
         sms = sms->NextSiblingElement("sms")) {
      BackedUpSms message{name,
                          AttributeText(sms, "md5"),
                          AttributeText(sms, "time"),
                          AttributeText(sms, "from"),
                          AttributeText(sms, "to"),
                          AttributeText(sms, "content")};
      const Result checked = Check(message);
      answers.emplace_back(message.md5, checked);
      if (checked == S_OK) kept.push_back(std::move(message));
    }
  }
  const Result added = context.store.sms().Add(call.user, kept);
  if (added != S_OK) return added;
  for (const auto& [md5, code] : answers) {
    XMLElement* element = reply.AddElement("sms");
    element->SetAttribute("md5", md5.c_str());
    element->SetAttribute("errorcode", static_cast<int>(code));
  }
  context.log.Info(CallName(call) + " " + call.user + ": " + std::to_string(kept.size()) + " of " +
                   std::to_string(answers.size()) + " SMS kept");
  return S_OK;
}

Result HandleFetchSms(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::unordered_set<std::string> held;
  for (const XMLElement* sms = call.payload->FirstChildElement("sms"); sms != nullptr;
       sms = sms->NextSiblingElement("sms")) {
    held.insert(AttributeText(sms, "md5"));
  }
  std::vector<BackedUpSms> messages;
  const Result listed = context.store.sms().List(call.user, messages);
  if (listed != S_OK) return listed;
  // Folders in the order their first message was kept.
  std::vector<std::pair<std::string, XMLElement*>> folders;
  std::size_t answered = 0;
  for (const BackedUpSms& sms : messages) {
    if (held.count(sms.md5) != 0) continue;
    XMLElement* folder = nullptr;
    for (const auto& [name, element] : folders) {
      if (name == sms.folder) folder = element;
    }
    if (folder == nullptr) {
      folder = reply.AddElement("folder");
      folder->SetAttribute("name", sms.folder.c_str());
      folders.emplace_back(sms.folder, folder);
    }
    XMLElement* element = AppendElement(folder, "sms");
    element->SetAttribute("time", sms.time.c_str());
    element->SetAttribute("from", sms.from.c_str());
    element->SetAttribute("to", sms.to.c_str());
    element->SetAttribute("md5", sms.md5.c_str());
    element->SetAttribute("content", sms.content.c_str());
    ++answered;
  }
  context.log.Info(CallName(call) + " " + call.user + ": " + std::to_string(answered) +
                   " SMS sent back");
  return S_OK;
}

}  // namespace orv::service
