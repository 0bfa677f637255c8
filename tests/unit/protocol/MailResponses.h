// Responses of the mail fetches, built the way the session hands them over.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "events/Response.h"
#include "transport/StreamBuffer.h"

namespace orv::test {

// A response whose document is `xml` and whose binary parts carry `parts`
// (index, bytes), in that order.
inline std::unique_ptr<Response> MailResponse(
    const std::string& xml, const std::vector<std::pair<std::uint16_t, std::string>>& parts = {}) {
  auto response = std::make_unique<Response>();
  EXPECT_EQ(response->document.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
  for (const auto& [index, bytes] : parts) {
    PartRecord part;
    part.index = index;
    part.length = static_cast<std::uint32_t>(bytes.size());
    auto data = std::make_unique<StreamBuffer>(1024);
    data->Write(bytes.data(), static_cast<int>(bytes.size()));
    part.data = std::move(data);
    response->parts.push_back(std::move(part));
  }
  return response;
}

// <mxml><response><email ...>INNER</email></response></mxml>
inline std::string EmailDocument(const std::string& emailAttributes, const std::string& inner) {
  return "<mxml version=\"2.0\"><response errorcode=\"0\"><email " + emailAttributes + ">" + inner +
         "</email></response></mxml>";
}

}  // namespace orv::test
