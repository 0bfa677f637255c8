#include "protocol/ServiceExtensionsAnswer.h"

#include "protocol/ResponseReading.h"

namespace orv {

void StoreServiceExtensions(Settings& settings, const tinyxml2::XMLDocument& response) {
  ServiceExtensions offered;
  const tinyxml2::XMLElement* payload = ResponsePayload(response);
  const tinyxml2::XMLElement* extensions =
      payload != nullptr ? payload->FirstChildElement("extensions") : nullptr;
  if (extensions != nullptr) {
    offered.messageIds = extensions->IntAttribute("messageid", 0) == 1;
    offered.headers = extensions->IntAttribute("headers", 0) == 1;
    const std::int64_t limit = extensions->Int64Attribute("requestlimit", 0);
    offered.requestLimit = limit > 0 ? limit : 0;
  }
  settings.Lock()->serviceExtensions = offered;
}

}  // namespace orv
