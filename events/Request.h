#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <vector>

#include "events/PartRecord.h"

namespace orv {

// What an operation fills and the session sends: the operation code, the
// `mxml` document and the binary parts (numbered from 1; part 0 is the
// document, added when the request is serialised).
struct Request {
  std::int32_t operation = 0;
  tinyxml2::XMLDocument document;
  std::vector<PartRecord> parts;
};

}  // namespace orv
