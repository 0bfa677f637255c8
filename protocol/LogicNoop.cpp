
#include <memory>
#include <string>

#include "engine/TunnelLine.h"
#include "events/PostOrLog.h"
#include "protocol/Envelope.h"
#include "protocol/Outcome.h"
#include "protocol/ResponseReading.h"
#include "protocol/SessionLogics.h"

namespace orv {

namespace {

// The event a keyword asks for, or null: the tunnel's download for each of
// its keywords, except that RSS asks the keep-alive for nothing, as "PIM"
// and unknown keywords do.
std::unique_ptr<IEvent> EventForKeyword(const std::string& keyword) {
  const TunnelLine kind = ClassifyTunnelLine(keyword);
  if (kind == TunnelLine::kRss) return nullptr;
  return FetchEventFor(kind);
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
