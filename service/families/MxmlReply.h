// The response document a handler fills: <mxml version="2.0"><response
// errorcode="N">payload</response></mxml>, and the binary parts that the
// document refers to by index, serialised into an SM container by the
// client's own container code.
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "events/Request.h"
#include "platform/ResultCodes.h"

namespace orv::service {

class MxmlReply {
 public:
  MxmlReply();
  MxmlReply(const MxmlReply&) = delete;
  MxmlReply& operator=(const MxmlReply&) = delete;

  // Appends <name>text</name> under `response`.
  tinyxml2::XMLElement* AddText(const char* name, std::string_view text);
  // Appends an empty element under `response`.
  tinyxml2::XMLElement* AddElement(const char* name);
  // Adds a binary part (type 3) after the others and returns its index
  // (1 for the first).
  std::uint16_t AddPart(std::string data);
  // The errorcode attribute; 0 unless set.
  void SetErrorCode(Result code);
  // The container bytes. E_FAIL (or E_OUTOFMEMORY) when it cannot be written.
  Result Serialise(std::string& body);

 private:
  Request message_;
  tinyxml2::XMLElement* response_ = nullptr;
};

}  // namespace orv::service
