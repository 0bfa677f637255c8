#include "service/Payload.h"

namespace orv::service {

bool ReadChildText(const tinyxml2::XMLElement* parent, const char* name, std::string& out) {
  const tinyxml2::XMLElement* child = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
  if (child == nullptr) return false;
  // GetText gives null for an element without leading text; the element still exists, so this is a
  // success with "".
  const char* text = child->GetText();
  out = text != nullptr ? text : "";
  return true;
}

bool ReadChildAttribute(const tinyxml2::XMLElement* parent, const char* child, const char* name,
                        std::string& out) {
  const tinyxml2::XMLElement* element =
      parent != nullptr ? parent->FirstChildElement(child) : nullptr;
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  if (value == nullptr) return false;
  out = value;
  return true;
}

}  // namespace orv::service
