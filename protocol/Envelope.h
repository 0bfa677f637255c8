// Writing the `mxml` request envelope that every operation starts with. The
// payload is written with the element helpers of base/XmlElements.h.
#pragma once

#include <tinyxml2.h>

#include <cstdint>

#include "base/XmlElements.h"
#include "events/Request.h"

namespace orv {

// The name an operation code carries in the `operation` attribute, or null
// for a code without a name.
const char* OperationName(std::int32_t operation);

// The `type` value of a family (by category; the mail family also by
// operation), or null for session requests and unknown pairs.
const char* TypeName(std::int32_t category, std::int32_t operation);

// Sets the request's operation code, links <mxml version="2.0"> as the only
// root and appends <request operation="name">. Returns the `request`
// element, where session requests put their payload.
tinyxml2::XMLElement* WriteEnvelope(Request& request, std::int32_t operation,
                                    const char* operationName);

// WriteEnvelope with the name looked up from the code; null (nothing
// written) when the code has no name.
tinyxml2::XMLElement* WriteEnvelope(Request& request, std::int32_t operation);

// WriteEnvelope with the name looked up from the code, then <type value=...>
// for the family. Returns the `type` element, or null (nothing written)
// when the code has no name or the family no type.
tinyxml2::XMLElement* WriteTypedEnvelope(Request& request, std::int32_t category,
                                         std::int32_t operation);

}  // namespace orv
