// The change of the service password, as its screen and the control command
// run it: the checks in their order, then the update the service must
// accept; the stored password changes only once it has.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "config/Settings.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"

namespace orv {

// The first failing check, in this order.
enum class PasswordChangeFault {
  kNone,
  kOldFormat,             // the old password is empty or breaks the password rule
  kNewEmpty,              //
  kNewFormat,             // the new one breaks the rule
  kConfirmationEmpty,     //
  kConfirmationMismatch,  // the confirmation differs from the new password
  kOldWrong,              // the old password is not the stored one
};

PasswordChangeFault CheckPasswordChange(Settings& settings, std::string_view oldPassword,
                                        std::string_view newPassword,
                                        std::string_view confirmation);

// The update with `newPassword`, reporting to `window`; on the service's
// success the user record takes the new password and config.xml is saved.
std::unique_ptr<IEvent> PasswordUpdate(std::string newPassword, WindowHandle window);

}  // namespace orv
