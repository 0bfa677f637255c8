// Which mailbox account sends a mail when the user does not choose one (the
// choice screen's Cancel, its five seconds, a client without a window).
#pragma once

#include "config/Settings.h"

namespace orv {

// The default account; without one (the list changed while the question
// was open), the first account that may send (status 0), else the first.
// Null when there is no account.
const MailAccount* FallbackSendAccount(const SettingsData& settings);

}  // namespace orv
