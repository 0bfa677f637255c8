// The account that sends when nobody chooses.
#include <gtest/gtest.h>

#include "app/SendAccount.h"

namespace orv {
namespace {

MailAccount Account(const char* identity, bool isDefault, std::int32_t status) {
  MailAccount account;
  account.identity = identity;
  account.isDefault = isDefault;
  account.status = status;
  return account;
}

TEST(SendAccountTest, TheDefaultElseTheFirstThatMaySendElseTheFirst) {
  SettingsData settings;
  // Without accounts the result is null, so a caller must check it before use.
  EXPECT_EQ(FallbackSendAccount(settings), nullptr);
  // a3 wins as the default although its status is 1. Without a default, a2 is chosen for its
  // status 0; once that is 3, no account has status 0 and the first one, a1, is left.
  settings.accounts = {Account("a1", false, 2), Account("a2", false, 0), Account("a3", true, 1)};
  EXPECT_EQ(FallbackSendAccount(settings)->identity, "a3");  // even one that may not send
  settings.accounts[2].isDefault = false;
  EXPECT_EQ(FallbackSendAccount(settings)->identity, "a2");
  settings.accounts[1].status = 3;
  EXPECT_EQ(FallbackSendAccount(settings)->identity, "a1");
}

}  // namespace
}  // namespace orv
