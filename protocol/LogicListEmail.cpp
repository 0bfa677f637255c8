#include <algorithm>
#include <vector>

#include "base/Log.h"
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
  // The service lists a mail until it is asked for: each listed mail waits
  // in mailwait.xml before its fetch is queued, so that a run ending before
  // the fetch is answered still fetches it at the next login. When the list
  // cannot be written (a full disk; logged by file name) the new mails are
  // not asked for and stay with the service for a later list.
  std::vector<WaitingMail> added;
  Result saved = S_OK;
  if (!listed.empty()) {
    saved = ChangeSettings(context_.settings, context_.programDirectory, [&](SettingsEdit& s) {
      for (const WaitingMail& mail : listed) {
        if (s->FindWaitingMail(mail.identity) != nullptr) continue;
        s->KeepWaitingMail(mail);
        added.push_back(mail);
      }
      if (!added.empty()) s.Save({SettingsFile::kWaitList});
    });
  }
  if (saved != S_OK) {
    auto s = context_.settings.Lock();
    for (const WaitingMail& mail : added) static_cast<void>(s->RemoveWaitingMail(mail.identity));
  }
  for (const WaitingMail& mail : listed) {
    const bool unsaved =
        saved != S_OK && std::any_of(added.begin(), added.end(), [&](const WaitingMail& other) {
          return other.identity == mail.identity;
        });
    if (unsaved) continue;
    PostOrLog(context_.reporter,
              std::make_unique<EventFetchNewEmail>(mail.identity, mail.rss, kPriorityMailDownload),
              "A new mail could not be queued for download: ");
  }
  if (saved != S_OK) {
    logNumber("Listed mails left with the service until the next list (" +
                  std::to_string(added.size()) + "): ",
              saved);
  }
  const auto count = static_cast<std::int32_t>(listed.size());
  ReportCount(event_, S_OK, count);
  return S_OK;
}

}  // namespace orv
