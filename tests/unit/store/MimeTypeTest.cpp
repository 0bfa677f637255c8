// The check of a MIME type that came from outside before it goes into a
// Content-Type header.
#include <gtest/gtest.h>

#include <string>

#include "store/MimeType.h"

namespace orv::mime {
namespace {

TEST(MimeTypeTest, OnlyTypeSlashSubtypeOfTokenCharactersIsAType) {
  const std::pair<std::string, bool> cases[] = {
      {"text/html", true},
      {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", true},
      {"image/svg+xml", true},
      {"message/rfc822", true},
      {"", false},
      {"text", false},
      {"/html", false},
      {"text/", false},
      {"text/html/x", false},
      {"text/html; charset=utf-8", false},
      {"text/html\nX-Evil: 1", false},
      {"text/ht\"ml", false},
      {"text/" + std::string(130, 'a'), false},
  };
  for (const auto& [type, valid] : cases) EXPECT_EQ(IsMimeType(type), valid) << type;
}

}  // namespace
}  // namespace orv::mime
