// The password change's checks in their order, each stopping at the first
// failure; the stored old password is compared last.
#include <gtest/gtest.h>

#include "app/PasswordChange.h"
#include "events/Events.h"

namespace orv {
namespace {

TEST(PasswordChangeTest, ChecksStopAtTheFirstFailureInTheirOrder) {
  Settings settings;
  settings.Lock()->user.password = "secret12";
  const struct {
    const char* oldPassword;
    const char* newPassword;
    const char* confirmation;
    PasswordChangeFault expected;
  } cases[] = {
      {"", "", "", PasswordChangeFault::kOldFormat},
      {"short", "newsecret9", "newsecret9", PasswordChangeFault::kOldFormat},
      {"wrongpw1", "", "", PasswordChangeFault::kNewEmpty},
      {"wrongpw1", "has blank", "", PasswordChangeFault::kNewFormat},
      {"wrongpw1", "newsecret9", "", PasswordChangeFault::kConfirmationEmpty},
      {"wrongpw1", "newsecret9", "newsecret8", PasswordChangeFault::kConfirmationMismatch},
      // The wrong old password shows only once the rest has passed.
      {"wrongpw1", "newsecret9", "newsecret9", PasswordChangeFault::kOldWrong},
      {"secret12", "newsecret9", "newsecret9", PasswordChangeFault::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckPasswordChange(settings, c.oldPassword, c.newPassword, c.confirmation),
              c.expected)
        << c.oldPassword << " / " << c.newPassword << " / " << c.confirmation;
  }
}

TEST(PasswordChangeTest, TheUpdateCarriesTheNewPasswordAndTheWindow) {
  const std::unique_ptr<IEvent> event = PasswordUpdate("newsecret9", 7);
  const auto& update = static_cast<const EventUpdatePassWord&>(*event);
  EXPECT_EQ(update.password, "newsecret9");
  EXPECT_EQ(update.window, 7u);
}

}  // namespace
}  // namespace orv
