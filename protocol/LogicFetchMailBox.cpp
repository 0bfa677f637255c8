#include <vector>

#include "protocol/AccountLogics.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"获取公共邮箱列表成功", "获取公共邮箱列表失败"};
}  // namespace

Result LogicFetchMailBox::Build(Request& request) {
  return WriteTypedEnvelope(request, event_.category, event_.operation) != nullptr ? S_OK : E_FAIL;
}

Result LogicFetchMailBox::Handle(const Response& response) {
  return Conclude(response, kTexts, {}, [&](SettingsData& settings) {
    std::vector<PublicMailbox> mailboxes;
    for (const tinyxml2::XMLElement* element = PayloadElement(response.document, "mailbox");
         element != nullptr; element = element->NextSiblingElement("mailbox")) {
      mailboxes.push_back({AttributeText(element, "identity"), AttributeText(element, "domain")});
    }
    settings.publicMailboxes = std::move(mailboxes);
  });
}

}  // namespace orv
