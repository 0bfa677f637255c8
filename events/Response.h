#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <vector>

#include "events/PartRecord.h"
#include "platform/ResultCodes.h"

namespace orv {

// What the session hands to the engine: the result code (the `errorcode` of
// the response, or a client code), the request's operation code, the parsed
// `mxml` document and the binary parts in container order.
struct Response {
  Result result = S_OK;
  std::int32_t operation = 0;
  tinyxml2::XMLDocument document;
  std::vector<PartRecord> parts;
};

}  // namespace orv
