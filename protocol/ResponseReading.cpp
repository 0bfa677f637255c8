/*
 * Finds the payload and reads attributes from it by chained lookups in which a missing step gives
 * null, so callers get an empty text or 0 instead of having to check each level.
 */
#include "protocol/ResponseReading.h"

#include "base/Decimal.h"

namespace orv {

const tinyxml2::XMLElement* ResponsePayload(const tinyxml2::XMLDocument& document) {
  // The root element may have any name; only its response child is looked for.
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  return root != nullptr ? root->FirstChildElement("response") : nullptr;
}

const tinyxml2::XMLElement* PayloadElement(const tinyxml2::XMLDocument& document,
                                           const char* name) {
  const tinyxml2::XMLElement* payload = ResponsePayload(document);
  return payload != nullptr ? payload->FirstChildElement(name) : nullptr;
}

std::string NewIdentity(const tinyxml2::XMLDocument& document) {
  return AttributeText(PayloadElement(document, "identity"), "value");
}

std::int32_t AttributeNumber(const tinyxml2::XMLElement* element, const char* name) {
  return ParseDecimal(AttributeText(element, name));
}

bool AttributeFlag(const tinyxml2::XMLElement* element, const char* name) {
  return AttributeNumber(element, name) != 0;
}

bool ReadOptionalNumber(const tinyxml2::XMLElement* element, const char* name,
                        std::int32_t& target) {
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  // Unlike AttributeNumber, this tells an absent attribute from a written 0: the text 0 sets
  // target to 0 and returns true.
  if (value == nullptr) return false;
  target = ParseDecimal(value);
  return true;
}

}  // namespace orv
