// Reading a response document: where the payload lies and how texts,
// numbers and flags are read from it. Every reader takes null elements and
// treats them as absent.
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// The first child element `response` of the document's root element, or
// null when either is missing.
const tinyxml2::XMLElement* ResponsePayload(const tinyxml2::XMLDocument& document);

// The usual decimal conversion: optional blanks and sign, then the leading
// digits; anything else gives 0. Values beyond 32 bits are clamped.
std::int32_t ParseDecimal(std::string_view text);

// The element's text, or "" when the element or its text is missing.
std::string ElementText(const tinyxml2::XMLElement* element);
// The text of the first child element `name`, or "".
std::string ChildText(const tinyxml2::XMLElement* parent, const char* name);

// An attribute as text ("" when absent), as a number (0 when absent) and as
// a flag (true when its number is not 0).
std::string AttributeText(const tinyxml2::XMLElement* element, const char* name);
std::int32_t AttributeNumber(const tinyxml2::XMLElement* element, const char* name);
bool AttributeFlag(const tinyxml2::XMLElement* element, const char* name);

// For optional values: an absent attribute leaves `target` unchanged.
// Return whether the attribute was there.
bool ReadOptionalText(const tinyxml2::XMLElement* element, const char* name, std::string& target);
bool ReadOptionalNumber(const tinyxml2::XMLElement* element, const char* name,
                        std::int32_t& target);

}  // namespace orv
