/*
 * Checks which texts count as dotted IPv4 addresses, and that resolving a name yields such an
 * address or E_FAIL.
 */
#include <gtest/gtest.h>

#include "transport/Ipv4.h"

namespace orv {
namespace {

TEST(Ipv4Test, DottedTextTest) {
  const struct {
    const char* text;
    bool dotted;
  } cases[] = {
      {"127.0.0.1", true},
      {"255.255.255.255", true},
      {"0.0.0.0", true},
      {"10.0.0.172", true},
      {"1.2.3.4.x", true},  // only the first four pieces count
      {"256.1.1.1", false},
      {"1.2.3", false},
      {"1.2.3.", false},
      {"1.2.3.4444444", false},
      {"1.2.3.4.5.6.7.89", false},  // more than 15 characters
      {"1.2.a.4", false},
      {"mail.example.com", false},
      {"", false},
      {"1..2.3.4", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsDottedIpv4(c.text), c.dotted) << c.text;
  }
}

TEST(Ipv4Test, ResolvesLocalhostToAnIpv4Address) {
  std::string address;
  ASSERT_EQ(ResolveIpv4("localhost", 80, address), S_OK);
  EXPECT_TRUE(IsDottedIpv4(address)) << address;
  // The .invalid domain is reserved, so this lookup cannot find a host.
  EXPECT_EQ(ResolveIpv4("name.that.does.not.resolve.invalid", 80, address), E_FAIL);
}

}  // namespace
}  // namespace orv
