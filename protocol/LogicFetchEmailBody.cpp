#include <string>

#include "base/Log.h"
#include "protocol/Envelope.h"
#include "protocol/MailElement.h"
#include "protocol/MailLogics.h"

namespace orv {

void LogicFetchEmailBody::OnTransportError(Result) { Cut(); }

// The next pass after a login asks for the rest again, from what is held.
void LogicFetchEmailBody::Cut() {
  if (context_.incomingMail == nullptr) return;
  const Result result = context_.incomingMail->DownloadCut(event_.entryId, 0);
  if (result != S_OK) logNumber("An unfinished body download could not be recorded: ", result);
}

Result LogicFetchEmailBody::Build(Request& request) {
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, kCatMail, kOpFetch);
  if (type == nullptr) return E_FAIL;
  tinyxml2::XMLElement* identity = AppendElement(type, "identity");
  identity->SetAttribute("value", event_.identity.c_str());
  tinyxml2::XMLElement* part = AppendElement(identity, "part");
  part->SetAttribute("value", "Body");
  part->SetAttribute("position", std::to_string(event_.position).c_str());
  part->SetAttribute("length", std::to_string(event_.length).c_str());
  return S_OK;
}

Result LogicFetchEmailBody::Handle(const Response& response) {
  if (response.result != S_OK) {
    Cut();
    return S_OK;
  }
  BodyPiece piece;
  Result appended = context_.incomingMail != nullptr ? ReadBodyPiece(response, piece) : E_FAIL;
  if (appended == S_OK) {
    appended = context_.incomingMail->AppendBody(event_.entryId, event_.position, piece);
  }
  if (appended != S_OK) {
    logNumber("The rest of a mail could not be stored: ", appended);
    Cut();
  }
  return S_OK;
}

}  // namespace orv
