// One request as a handler sees it: its operation and type, where its
// payload lies, and who sent it.
#pragma once

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "events/PartRecord.h"

namespace orv::service {

struct MxmlCall {
  std::string peer;       // "127.0.0.1:5555", for log lines
  std::string operation;  // the `operation` attribute of `request`
  std::string type;       // the `value` of `type`; empty for the session family
  // Where the payload elements are: `type` for families that have one,
  // `request` itself for the session family.
  const tinyxml2::XMLElement* payload = nullptr;
  // The user of the session; empty for requests that need none.
  std::string user;
  // The SHA-256 digest of the request's session id; empty without one.
  std::string sessionDigest;
  // The request's binary parts in container order (their data decoded), or
  // null; an element refers to a part by its `index`.
  const std::vector<PartRecord>* parts = nullptr;
};

}  // namespace orv::service
