#include <vector>

#include "config/SettingsChange.h"
#include "events/PostOrLog.h"
#include "events/Report.h"
#include "protocol/Envelope.h"
#include "protocol/MailLogics.h"
#include "protocol/ResponseReading.h"

namespace orv {
namespace {

constexpr std::int32_t kRssMessage = 2;

}  // namespace

Result LogicListEmail::Build(Request& request) {
  return WriteTypedEnvelope(request, kCatMail, kOpList) != nullptr ? S_OK : E_FAIL;
}

Result LogicListEmail::Handle(const Response& response) {
  if (response.result != S_OK) {
    ReportResult(event_, response.result);
    return S_OK;
  }
  const tinyxml2::XMLElement* payload = ResponsePayload(response.document);
  std::vector<WaitingMail> listed;
  for (const tinyxml2::XMLElement* message =
           payload != nullptr ? payload->FirstChildElement("message") : nullptr;
       message != nullptr; message = message->NextSiblingElement("message")) {
    const std::string identity = AttributeText(message, "identity");
    // A mail without an identity cannot be asked for.
    if (identity.empty()) continue;
    listed.push_back({identity, AttributeNumber(message, "mtype") == kRssMessage});
  }
  // The service lists a mail once: each listed mail waits in mailwait.xml
  // before its fetch is queued, so that a run ending before the fetch is
  // sent still fetches it at the next login. A list that could not be
  // written (logged by file name) still holds the mails for this run.
  if (!listed.empty()) {
    static_cast<void>(
        ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& s) {
          bool added = false;
          for (const WaitingMail& mail : listed) {
            if (s->FindWaitingMail(mail.identity) != nullptr) continue;
            s->KeepWaitingMail(mail);
            added = true;
          }
          if (added) s.Save({SettingsFile::kWaitList});
        }));
  }
  for (const WaitingMail& mail : listed) {
    PostOrLog(context_.reporter,
              std::make_unique<EventFetchNewEmail>(mail.identity, mail.rss, kPriorityMailDownload),
              "A new mail could not be queued for download: ");
  }
  const auto count = static_cast<std::int32_t>(listed.size());
  ReportCount(event_, S_OK, count);
  return S_OK;
}

}  // namespace orv
