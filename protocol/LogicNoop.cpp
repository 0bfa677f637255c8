#include "protocol/LogicNoop.h"

#include <strings.h>

#include <memory>
#include <string>

#include "events/Events.h"
#include "events/PostOrLog.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"

namespace orv {

namespace {

bool SameKeyword(const std::string& keyword, const char* known) {
  return ::strcasecmp(keyword.c_str(), known) == 0;
}

// Keywords longer than this match nothing.
constexpr std::size_t kMaxKeywordLength = 31;

// The event a keyword asks for (compared ignoring case), or null.
std::unique_ptr<IEvent> EventForKeyword(const std::string& keyword) {
  if (keyword.size() > kMaxKeywordLength) return nullptr;
  if (SameKeyword(keyword, "MESSAGE")) return std::make_unique<EventListEmail>();
  if (SameKeyword(keyword, "ACCOUNT")) return std::make_unique<EventFetchAccount>();
  if (SameKeyword(keyword, "CONFIGURATION")) return std::make_unique<EventFetchSyncConfig>();
  if (SameKeyword(keyword, "FILTER")) return std::make_unique<EventFetchFilter>();
  if (SameKeyword(keyword, "ACCOUNTSTATUS")) return std::make_unique<EventFetchAccountStatus>();
  if (SameKeyword(keyword, "NEWSFLASH")) return std::make_unique<EventFetchNewsFlash>();
  return nullptr;  // "PIM" and unknown keywords ask for nothing
}

}  // namespace

void LogicNoop::OnTransportError(Result) {}

Result LogicNoop::Build(Request& request) {
  WriteEnvelope(request, event_.operation, "Noop");
  return S_OK;
}

Result LogicNoop::Handle(const Response& response) {
  if (response.result != S_OK) {
    context_.reporter.OnOperationResult(response.result);
    return response.result;
  }
  const tinyxml2::XMLElement* root = response.document.FirstChildElement();
  const tinyxml2::XMLElement* payload = root != nullptr ? root->FirstChildElement() : nullptr;
  const tinyxml2::XMLElement* child = payload != nullptr ? payload->FirstChildElement() : nullptr;
  // A working keep-alive with nothing to tell still counts as a success,
  // so the engine leaves its failure state and re-arms the normal interval.
  if (child == nullptr) context_.reporter.OnOperationResult(S_OK);
  for (; child != nullptr; child = child->NextSiblingElement()) {
    context_.reporter.OnOperationResult(S_OK);
    std::unique_ptr<IEvent> follow = EventForKeyword(ElementText(child));
    if (follow)
      PostOrLog(context_.reporter, std::move(follow), "A notification could not be queued: ");
  }
  return S_OK;
}

}  // namespace orv
