#include <vector>

#include "protocol/AccountElement.h"
#include "protocol/AccountListRefresh.h"
#include "protocol/AccountLogics.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"

namespace orv {

namespace {
constexpr OutcomeTexts kTexts{"获取Account成功", "获取Account失败", false};
}  // namespace

Result LogicFetchAccount::Build(Request& request) {
  return WriteTypedEnvelope(request, event_.category, event_.operation) != nullptr ? S_OK : E_FAIL;
}

Result LogicFetchAccount::Handle(const Response& response) {
  const Result code =
      Conclude(response, kTexts, {SettingsFile::kConfig}, [&](SettingsData& settings) {
        // Read whole before the list changes, so that running out of memory
        // leaves the old list.
        std::vector<MailAccount> accounts;
        for (const tinyxml2::XMLElement* element = PayloadElement(response.document, "account");
             element != nullptr; element = element->NextSiblingElement("account")) {
          accounts.push_back(ReadAccount(*element));
        }
        settings.accounts = std::move(accounts);
      });
  // The list changed in memory even when config.xml could not be written.
  if (response.result == S_OK) RefreshAccountListIfCreated();
  return code;
}

}  // namespace orv
