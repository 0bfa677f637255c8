// The rule typed mail addresses meet.
#include <gtest/gtest.h>

#include <string>

#include "app/MailAddressRule.h"

namespace orv {
namespace {

TEST(MailAddressRuleTest, AcceptsOneAtWithADottedDomainOfPrintableBytes) {
  const struct {
    std::string address;
    bool valid;
  } cases[] = {
      {"lilei@163.com", true},
      {"a b@x.cn", true},  // spaces pass; they are removed before storing
      {"a@b.c.", true},    // a "." that is not the last one
      {"a@@b.com", false},
      {"a@b@c.com", false},
      {"@b.com", false},
      {"a@", false},
      {"a@bcom", false},
      {"a@b.", false},
      {"lilei", false},
      {"李雷@163.com", false},
      {"a\t@b.com", false},
      {std::string(70, 'a') + "@b.com", true},
      {std::string(75, 'a') + "@b.com", false},  // 81 bytes
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidMailAddress(c.address), c.valid) << c.address;
}

TEST(MailAddressRuleTest, SpacesAreRemoved) { EXPECT_EQ(WithoutSpaces(" a b@c.d "), "ab@c.d"); }

}  // namespace
}  // namespace orv
