#include "protocol/SmsElement.h"

#include "base/XmlElements.h"

namespace orv {

void WriteSmsAttributes(tinyxml2::XMLElement& element, const SmsRecord& record) {
  element.SetAttribute("time", record.time.c_str());
  element.SetAttribute("from", record.from.c_str());
  element.SetAttribute("to", record.to.c_str());
  element.SetAttribute("md5", record.md5.c_str());
  element.SetAttribute("content", record.content.c_str());
}

SmsRecord ReadSms(const tinyxml2::XMLElement& element) {
  return {AttributeText(&element, "time"), AttributeText(&element, "from"),
          AttributeText(&element, "to"), AttributeText(&element, "md5"),
          AttributeText(&element, "content")};
}

}  // namespace orv
