#include "protocol/ResponseReading.h"

#include <algorithm>
#include <limits>

namespace orv {

const tinyxml2::XMLElement* ResponsePayload(const tinyxml2::XMLDocument& document) {
  const tinyxml2::XMLElement* root = document.FirstChildElement();
  return root != nullptr ? root->FirstChildElement("response") : nullptr;
}

std::int32_t ParseDecimal(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), kLimit);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, kLimit - 1));
}

std::string ElementText(const tinyxml2::XMLElement* element) {
  const char* text = element != nullptr ? element->GetText() : nullptr;
  return text != nullptr ? text : "";
}

std::string ChildText(const tinyxml2::XMLElement* parent, const char* name) {
  return ElementText(parent != nullptr ? parent->FirstChildElement(name) : nullptr);
}

std::string AttributeText(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  return value != nullptr ? value : "";
}

std::int32_t AttributeNumber(const tinyxml2::XMLElement* element, const char* name) {
  return ParseDecimal(AttributeText(element, name));
}

bool AttributeFlag(const tinyxml2::XMLElement* element, const char* name) {
  return AttributeNumber(element, name) != 0;
}

bool ReadOptionalText(const tinyxml2::XMLElement* element, const char* name, std::string& target) {
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  if (value == nullptr) return false;
  target = value;
  return true;
}

bool ReadOptionalNumber(const tinyxml2::XMLElement* element, const char* name,
                        std::int32_t& target) {
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  if (value == nullptr) return false;
  target = ParseDecimal(value);
  return true;
}

}  // namespace orv
