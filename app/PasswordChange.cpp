/*
 * Tests the three typed texts before the stored password, and separately wraps a new password in
 * its event. The check itself changes no setting and posts nothing.
 */
#include "app/PasswordChange.h"

#include "base/CredentialRules.h"
#include "events/Events.h"

namespace orv {

PasswordChangeFault CheckPasswordChange(Settings& settings, std::string_view oldPassword,
                                        std::string_view newPassword,
                                        std::string_view confirmation) {
  if (!IsValidPassword(oldPassword)) return PasswordChangeFault::kOldFormat;
  if (newPassword.empty()) return PasswordChangeFault::kNewEmpty;
  if (!IsValidPassword(newPassword)) return PasswordChangeFault::kNewFormat;
  if (confirmation.empty()) return PasswordChangeFault::kConfirmationEmpty;
  if (confirmation != newPassword) return PasswordChangeFault::kConfirmationMismatch;
  // Comes last, so input that is already malformed never takes the settings lock; the temporary
  // lock lasts until the comparison is done.
  if (settings.Lock()->user.password != oldPassword) return PasswordChangeFault::kOldWrong;
  return PasswordChangeFault::kNone;
}

std::unique_ptr<IEvent> PasswordUpdate(std::string newPassword, WindowHandle window) {
  return std::make_unique<EventUpdatePassWord>(std::move(newPassword), window);
}

}  // namespace orv
