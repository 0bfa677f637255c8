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
  std::int32_t count = 0;
  for (const tinyxml2::XMLElement* message =
           payload != nullptr ? payload->FirstChildElement("message") : nullptr;
       message != nullptr; message = message->NextSiblingElement("message")) {
    const std::string identity = AttributeText(message, "identity");
    // A mail without an identity cannot be asked for.
    if (identity.empty()) continue;
    PostOrLog(
        context_.reporter,
        std::make_unique<EventFetchNewEmail>(
            identity, AttributeNumber(message, "mtype") == kRssMessage, kPriorityMailDownload),
        "A new mail could not be queued for download: ");
    ++count;
  }
  ReportCount(event_, S_OK, count);
  return S_OK;
}

}  // namespace orv
