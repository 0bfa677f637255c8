// The user-name and password rules of the registration and login, in the
// order the screens check them.
#include <gtest/gtest.h>

#include "base/CredentialRules.h"

namespace orv {
namespace {

TEST(CredentialRulesTest, TheRulesInTheirOrder) {
  using F = CredentialFault;
  // The first fault wins: with both fields empty, only the user name is reported. Rows about the
  // user name use a valid password, and the other way round, so each shows a single rule. Both
  // fields take 6 to 16 characters: 5 and 17 are refused, while a_B_3x with 6 and the last name
  // with 16 pass. The byte 0x7F is still allowed in a password.
  const struct {
    const char* user;
    const char* password;
    CredentialFault fault;
  } cases[] = {
      {"", "", F::kUserNameEmpty},
      {"abcde", "secret1", F::kUserNameFormat},              // 5 characters
      {"abcdefghijklmnopq", "secret1", F::kUserNameFormat},  // 17
      {"ab-cdef", "secret1", F::kUserNameFormat},
      {"ab\xE5\xA2\xA8\xE9\x9A\xBC", "secret1", F::kUserNameFormat},  // Chinese
      {"a_B_3x", "", F::kPasswordEmpty},
      {"a_B_3x", "pass word", F::kPasswordFormat},
      {"a_B_3x", "pass\tword", F::kPasswordFormat},
      {"a_B_3x", "p\xE5\xA2\xA8wd12", F::kPasswordFormat},
      {"a_B_3x", "12345", F::kPasswordFormat},
      {"a_B_3x", "12345678901234567", F::kPasswordFormat},
      {"a_B_3x", "a!b#c~", F::kNone},
      {"abcdefghijklmnop", "\x7F!!!!!", F::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckCredentials(c.user, c.password, nullptr), c.fault)
        << c.user << " / " << c.password;
  }
}

}  // namespace
}  // namespace orv
