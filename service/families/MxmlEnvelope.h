// The frame every request document must have: root `mxml` with version
// "2.0", a `request` child with an `operation` attribute, and, for the
// families that have one, a `type` child with a `value` attribute.
#pragma once

#include <tinyxml2.h>

#include <string>

#include "service/families/MxmlCall.h"

namespace orv::service {

// Fills operation, type and payload of `call`. False with `fault`
// naming what is wrong.
[[nodiscard]] bool ReadEnvelope(const tinyxml2::XMLDocument& document, MxmlCall& call,
                                std::string& fault);

}  // namespace orv::service
