/*
 * Hides tinyxml2's null pointers from callers: readers give back strings, and a missing element,
 * text or attribute reads as empty or is reported as absent. The append functions hang new
 * elements at the end of the parent.
 */
#include "base/XmlElements.h"

namespace orv {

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

bool ReadOptionalText(const tinyxml2::XMLElement* element, const char* name, std::string& target) {
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  // Only absence returns here; an attribute that is present but empty still overwrites the target.
  if (value == nullptr) return false;
  target = value;
  return true;
}

tinyxml2::XMLElement* AppendElement(tinyxml2::XMLElement* parent, const char* name) {
  // The document owns the element, so the returned pointer is valid only as long as the document
  // lives.
  tinyxml2::XMLElement* element = parent->GetDocument()->NewElement(name);
  parent->InsertEndChild(element);
  return element;
}

tinyxml2::XMLElement* AppendTextElement(tinyxml2::XMLElement* parent, const char* name,
                                        std::string_view text, EmptyText empty) {
  tinyxml2::XMLElement* element = AppendElement(parent, name);
  // SetText needs a terminated string, which a string_view does not promise, hence the copy.
  if (!text.empty() || empty == EmptyText::kKeep) element->SetText(std::string(text).c_str());
  return element;
}

}  // namespace orv
