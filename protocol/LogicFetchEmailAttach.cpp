#include <algorithm>
#include <string>

#include "base/Log.h"
#include "events/PostOrLog.h"
#include "protocol/Envelope.h"
#include "protocol/MailElement.h"
#include "protocol/MailLogics.h"

namespace orv {

void LogicFetchEmailAttach::OnTransportError(Result) {
  if (event_.progressTotal != 0 && context_.connecter != nullptr) {
    context_.connecter->EndProgress(false);
  }
  Cut();
}

// The next pass after a login asks for the rest again, from what is held.
void LogicFetchEmailAttach::Cut() {
  if (context_.incomingMail == nullptr) return;
  const Result result = context_.incomingMail->DownloadCut(event_.entryId, event_.order);
  if (result != S_OK) {
    logNumber("An unfinished attachment download could not be recorded: ", result);
  }
}

Result LogicFetchEmailAttach::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, kCatMail, kOpFetch);
  if (type == nullptr) return E_FAIL;
  tinyxml2::XMLElement* identity = AppendElement(type, "identity");
  identity->SetAttribute("value", event_.identity.c_str());
  tinyxml2::XMLElement* part = AppendElement(identity, "part");
  part->SetAttribute("value", "Attachment");
  part->SetAttribute("order", event_.order);
  part->SetAttribute("position", std::to_string(event_.position).c_str());
  part->SetAttribute("length", std::to_string(event_.length).c_str());
  // A total of 0 means the download shows no progress. Each follow-up piece comes through here
  // again and starts the display at its own position.
  if (event_.progressTotal != 0) {
    progressTotal_ = event_.progressTotal;
    if (context_.connecter != nullptr) {
      context_.connecter->StartProgress(progressTotal_, event_.position);
    }
  }
  return S_OK;
}

Result LogicFetchEmailAttach::Handle(const Response& response) {
  IUIConnecter* display = progressTotal_ != 0 ? context_.connecter : nullptr;
  if (response.result != S_OK) {
    if (display != nullptr) display->EndProgress(true);
    Cut();
    return S_OK;
  }
  AttachmentProgress progress;
  std::string piece;
  Result appended =
      context_.incomingMail != nullptr ? ReadAttachmentPiece(response, piece) : E_FAIL;
  if (appended == S_OK) {
    appended = context_.incomingMail->AppendAttachmentChunk(event_.entryId, event_.order,
                                                            event_.position, piece, progress);
  }
  if (appended == S_OK && progress.complete) {
    if (display != nullptr) display->EndProgress(true);
    return S_OK;
  }
  // The chain goes on only while pieces arrive, so it always ends.
  if (appended != S_OK || progress.appended == 0 || progress.stored >= progress.fullSize) {
    logNumber("An attachment download ended before the attachment was complete: ", appended);
    if (display != nullptr) display->EndProgress(false);
    Cut();
    return S_OK;
  }
  const std::uint32_t next = progress.stored;
  if (display != nullptr) display->SetProgress(next);
  const std::uint32_t length = std::min(kAttachmentPieceBytes, progress.fullSize - next);
  auto follow = std::make_unique<EventFetchEmailAttach>(event_.identity, event_.entryId,
                                                        event_.order, next, length, progressTotal_);
  follow->priority = kPriorityRetry;
  PostOrLog(context_.reporter, std::move(follow),
            "The next attachment piece could not be queued: ");
  return S_OK;
}

}  // namespace orv
