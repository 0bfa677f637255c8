// Reading the payload of a request document: element text for the session
// family, attributes for the families with a `type` element.
#pragma once

#include <tinyxml2.h>

#include <string>

namespace orv::service {

// The text of the first child element `name` of `parent` ("" when the
// element is empty). False when there is no such element.
bool ReadChildText(const tinyxml2::XMLElement* parent, const char* name, std::string& out);
// The attribute `name` of the first child element `child` of `parent`.
// False when the element or the attribute is missing.
bool ReadChildAttribute(const tinyxml2::XMLElement* parent, const char* child, const char* name,
                        std::string& out);

}  // namespace orv::service
