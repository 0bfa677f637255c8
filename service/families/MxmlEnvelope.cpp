#include "service/families/MxmlEnvelope.h"

#include <cstring>

#include "service/base/ServiceLog.h"

namespace orv::service {

bool ReadEnvelope(const tinyxml2::XMLDocument& document, MxmlCall& call, std::string& fault) {
  const tinyxml2::XMLElement* root = document.RootElement();
  if (root == nullptr || std::strcmp(root->Name(), "mxml") != 0) {
    fault = "mxml: the root element is not mxml";
    return false;
  }
  const char* version = root->Attribute("version");
  if (version == nullptr || std::strcmp(version, "2.0") != 0) {
    fault = std::string("mxml: version '") + Excerpt(version != nullptr ? version : "") +
            "' instead of 2.0";
    return false;
  }
  const tinyxml2::XMLElement* request = root->FirstChildElement("request");
  const char* operation = request != nullptr ? request->Attribute("operation") : nullptr;
  if (operation == nullptr) {
    fault = request == nullptr ? "mxml: no request element" : "mxml: request without operation";
    return false;
  }
  call.operation = operation;
  call.payload = request;
  const tinyxml2::XMLElement* type = request->FirstChildElement("type");
  if (type != nullptr) {
    const char* value = type->Attribute("value");
    if (value == nullptr || *value == '\0') {
      fault = "mxml: type element without value";
      return false;
    }
    call.type = value;
    call.payload = type;
  }
  return true;
}

}  // namespace orv::service
