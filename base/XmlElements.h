// Reading and writing the elements, texts and attributes of an XML
// document. Every reader takes a null element and treats it as absent.
#pragma once

#include <tinyxml2.h>

#include <string>
#include <string_view>

namespace orv {

// The element's text, or "" when the element or its text is missing.
std::string ElementText(const tinyxml2::XMLElement* element);
// The text of the first child element `name`, or "".
std::string ChildText(const tinyxml2::XMLElement* parent, const char* name);
// The attribute as text, or "" when it or the element is missing.
std::string AttributeText(const tinyxml2::XMLElement* element, const char* name);
// For optional values: an absent attribute leaves `target` unchanged.
// Returns whether the attribute was there.
bool ReadOptionalText(const tinyxml2::XMLElement* element, const char* name, std::string& target);

// Appends an empty <name/> to `parent` and returns it.
tinyxml2::XMLElement* AppendElement(tinyxml2::XMLElement* parent, const char* name);

// How AppendTextElement writes an empty text: as an empty text, printed
// <name></name> (the service's documents), or as no text at all, printed
// <name/> (the settings files).
enum class EmptyText { kKeep, kOmit };

// Appends <name>text</name> to `parent` and returns it.
tinyxml2::XMLElement* AppendTextElement(tinyxml2::XMLElement* parent, const char* name,
                                        std::string_view text, EmptyText empty = EmptyText::kKeep);

}  // namespace orv
