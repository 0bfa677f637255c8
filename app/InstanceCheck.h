// The program entry's single-instance check, for the Qt program and the
// headless client alike: one copy per user, and a later start brings the
// running copy forward as a tap on its tray icon would.
#pragma once

#include <memory>
#include <string>

#include "platform/ResultCodes.h"
#include "platform/RuntimeDirectory.h"
#include "platform/SingleInstance.h"

namespace orv {

// The lock file and socket are named after the main window's class.
inline constexpr char kInstanceName[] = "Orvantide4th";

// Claims the single instance in `runtimeDirectory`. S_OK with `instance`
// held: from now on UM_TRAY_NOTIFY (3025, 5000, 513) from a later start
// is sent to the main window (any other message is dropped). E_ALREADY_RUNNING
// when another copy runs: it has been sent UM_TRAY_NOTIFY, and the caller
// ends with -1 before it creates anything. Another code when the lock
// cannot be taken (no runtime directory: E_FAIL).
Result ClaimSingleInstance(std::unique_ptr<SingleInstance>& instance,
                           const std::string& runtimeDirectory = UserRuntimeDirectory());

}  // namespace orv
