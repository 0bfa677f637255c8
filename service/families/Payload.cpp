#include "service/families/Payload.h"

#include <limits>

#include "base/Decimal.h"

namespace orv::service {

bool ReadChildText(const tinyxml2::XMLElement* parent, const char* name, std::string& out) {
  const tinyxml2::XMLElement* child = parent != nullptr ? parent->FirstChildElement(name) : nullptr;
  if (child == nullptr) return false;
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

AttributeRead ReadNumberAttribute(const tinyxml2::XMLElement* element, const char* name,
                                  std::int64_t min, std::int64_t max, std::int64_t& out) {
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  if (value == nullptr) return AttributeRead::kAbsent;
  std::int64_t number = 0;
  if (!ParseWholeDecimal(std::string_view(value), number) || number < min || number > max) {
    return AttributeRead::kInvalid;
  }
  out = number;
  return AttributeRead::kRead;
}

AttributeRead ReadNumberAttribute(const tinyxml2::XMLElement* element, const char* name, int min,
                                  int max, int& out) {
  std::int64_t number = 0;
  const AttributeRead read =
      ReadNumberAttribute(element, name, std::int64_t{min}, std::int64_t{max}, number);
  if (read == AttributeRead::kRead) out = static_cast<int>(number);
  return read;
}

AttributeRead ReadFlagAttribute(const tinyxml2::XMLElement* element, const char* name, bool& out) {
  int number = 0;
  const AttributeRead read = ReadNumberAttribute(element, name, 0, 1, number);
  if (read == AttributeRead::kRead) out = number != 0;
  return read;
}

bool ParseIdentity(std::string_view text, std::int64_t& id) {
  std::int64_t number = 0;
  if (!ParseWholeDecimal(text, number) || number <= 0) return false;
  id = number;
  return true;
}

// The part with the index, or null.
const PartRecord* FindPart(const MxmlCall& call, std::int64_t index) {
  if (call.parts == nullptr) return nullptr;
  for (const PartRecord& part : *call.parts) {
    if (part.index == index) return &part;
  }
  return nullptr;
}

bool ReadPart(const PartRecord& part, std::string& out) {
  std::string bytes(part.length, '\0');
  std::size_t have = 0;
  while (have < bytes.size()) {
    const int read = part.data->Read(bytes.data() + have, static_cast<int>(bytes.size() - have));
    if (read <= 0) return false;
    have += static_cast<std::size_t>(read);
  }
  out = std::move(bytes);
  return true;
}

}  // namespace orv::service
