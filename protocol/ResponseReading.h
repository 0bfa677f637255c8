// Reading a response document: where the payload lies and how numbers and
// flags are read from it (texts: base/XmlElements.h). Every reader takes
// null elements and treats them as absent.
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <string>

#include "base/XmlElements.h"

namespace orv {

// The first child element `response` of the document's root element, or
// null when either is missing.
const tinyxml2::XMLElement* ResponsePayload(const tinyxml2::XMLDocument& document);

// The first child element `name` of the payload (ResponsePayload), or null.
// Repeated items follow as its NextSiblingElement(name).
const tinyxml2::XMLElement* PayloadElement(const tinyxml2::XMLDocument& document, const char* name);

// The attribute `value` of `response`/`identity`: the identity the service
// gave a new entry; "" when it is missing.
std::string NewIdentity(const tinyxml2::XMLDocument& document);

// An attribute as a number in the usual decimal conversion (ParseDecimal;
// 0 when absent) and as a flag (true when its number is not 0).
std::int32_t AttributeNumber(const tinyxml2::XMLElement* element, const char* name);
bool AttributeFlag(const tinyxml2::XMLElement* element, const char* name);

// For an optional number: an absent attribute leaves `target` unchanged.
// Returns whether the attribute was there.
bool ReadOptionalNumber(const tinyxml2::XMLElement* element, const char* name,
                        std::int32_t& target);

}  // namespace orv
