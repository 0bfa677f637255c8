// Reading the payload of a request document: element text for the session
// family, attributes for the families with a `type` element.
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "service/families/MxmlCall.h"

namespace orv::service {

// The text of the first child element `name` of `parent` ("" when the
// element is empty). False when there is no such element.
[[nodiscard]] bool ReadChildText(const tinyxml2::XMLElement* parent, const char* name,
                                 std::string& out);
// The attribute `name` of the first child element `child` of `parent`.
// False when the element or the attribute is missing.
[[nodiscard]] bool ReadChildAttribute(const tinyxml2::XMLElement* parent, const char* child,
                                      const char* name, std::string& out);

// How an attribute read as a number turned out.
enum class AttributeRead { kAbsent, kInvalid, kRead };

// The attribute as a whole decimal number within [min, max]; `out` changes
// only when it is read.
AttributeRead ReadNumberAttribute(const tinyxml2::XMLElement* element, const char* name,
                                  std::int64_t min, std::int64_t max, std::int64_t& out);
AttributeRead ReadNumberAttribute(const tinyxml2::XMLElement* element, const char* name, int min,
                                  int max, int& out);
// A flag: "0" or "1".
AttributeRead ReadFlagAttribute(const tinyxml2::XMLElement* element, const char* name, bool& out);

// The request's binary part with the index, or null.
const PartRecord* FindPart(const MxmlCall& call, std::int64_t index);
// All `part.length` bytes of a part (read once); false when fewer arrive.
[[nodiscard]] bool ReadPart(const PartRecord& part, std::string& out);

// An identity the service gave (a positive decimal number); false for
// anything else.
[[nodiscard]] bool ParseIdentity(std::string_view text, std::int64_t& id);

}  // namespace orv::service
