#include <string>

#include "base/Log.h"
#include "protocol/Envelope.h"
#include "protocol/MailElement.h"
#include "protocol/MailLogics.h"

namespace orv {

void LogicFetchEmailBody::OnTransportError(Result) {}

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
  if (response.result != S_OK) return S_OK;
  BodyPiece piece;
  Result appended = context_.incomingMail != nullptr ? ReadBodyPiece(response, piece) : E_FAIL;
  if (appended == S_OK) {
    appended = context_.incomingMail->AppendBody(event_.entryId, event_.position, piece);
  }
  if (appended != S_OK) logNumber("The rest of a mail could not be stored: ", appended);
  return S_OK;
}

}  // namespace orv
