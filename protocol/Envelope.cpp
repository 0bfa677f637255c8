/*
 * Builds the XML head of a request and maps numeric codes to the words it carries. The typed
 * writer looks up both names first, then runs the plain writer and hangs the type element under
 * the element it returns. Callers append their payload to the returned element, so a second
 * envelope written into the same request discards that payload.
 */
#include "protocol/Envelope.h"

#include "events/IEvent.h"

namespace orv {

const char* OperationName(std::int32_t operation) {
  switch (operation) {
    case kOpLogin:
      return "Login";
    case kOpRegister:
      return "Register";
    case kOpList:
      return "List";
    case kOpFetch:
      return "Fetch";
    case kOpCreate:
      return "Create";
    case kOpUpdate:
      return "Update";
    case kOpDelete:
      return "Delete";
    case kOpNoop:
      return "Noop";
    case kOpProfile:
      return "Profile";
    case kOpVerifyUser:
      return "VerifyUser";
    default:
      return nullptr;
  }
}

namespace {

// Mail is the one family whose type depends on the operation. Any operation other than these three
// gives null, which makes WriteTypedEnvelope refuse the pair.
const char* MailTypeName(std::int32_t operation) {
  if (operation == kOpList) return "Message";
  if (operation == kOpFetch || operation == kOpCreate) return "Email";
  return nullptr;
}

}  // namespace

const char* TypeName(std::int32_t category, std::int32_t operation) {
  switch (category) {
    case kCatMail:
      return MailTypeName(operation);
    case kCatAccount:
      return "Account";
    case kCatFilter:
      return "Filter";
    case kCatSyncConfig:
      return "Configuration";
    case kCatPim:
      return "PIM";
    case kCatPassword:
      return "Password";
    case kCatMailConfig:
      return "MailConfig";
    case kCatAccountStatus:
      return "AccountStatus";
    case kCatErrorReport:
      return "ErrorReport";
    case kCatRss:
      return "rss";
    case kCatMailBox:
      return "MailBox";
    case kCatSms:
      return "SMS";
    case kCatNewsFlash:
      return "NewsFlash";
    default:
      return nullptr;
  }
}

tinyxml2::XMLElement* WriteEnvelope(Request& request, std::int32_t operation,
                                    const char* operationName) {
  request.operation = operation;
  tinyxml2::XMLDocument& document = request.document;
  // Clear destroys the elements the document held, so pointers from an earlier envelope are dead
  // after this call.
  document.Clear();
  tinyxml2::XMLElement* root = document.NewElement("mxml");
  root->SetAttribute("version", "2.0");
  document.InsertEndChild(root);
  tinyxml2::XMLElement* element = AppendElement(root, "request");
  element->SetAttribute("operation", operationName);
  return element;
}

tinyxml2::XMLElement* WriteEnvelope(Request& request, std::int32_t operation) {
  const char* operationName = OperationName(operation);
  if (operationName == nullptr) return nullptr;
  return WriteEnvelope(request, operation, operationName);
}

tinyxml2::XMLElement* WriteTypedEnvelope(Request& request, std::int32_t category,
                                         std::int32_t operation) {
  const char* operationName = OperationName(operation);
  const char* typeName = TypeName(category, operation);
  // Both names are checked before anything is written, so a refusal leaves the old operation code
  // and document in place. For example, kCatMail with kOpDelete has the name "Delete" but no type,
  // and returns null.
  if (operationName == nullptr || typeName == nullptr) return nullptr;
  tinyxml2::XMLElement* type =
      AppendElement(WriteEnvelope(request, operation, operationName), "type");
  type->SetAttribute("value", typeName);
  return type;
}

}  // namespace orv
