// The registration of a new user with the service, as the registration
// screen and the set-up without a window run it: the event they post, and
// what follows when the service has accepted it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "config/Settings.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"

namespace orv {

// Stores the network choice (when the caller offers one) and returns the
// registration event for `userName` and `password` (UTF-8, already checked
// against the credential rules), carrying `window`.
std::unique_ptr<IEvent> StartRegistration(Settings& settings, const std::string& userName,
                                          const std::string& password,
                                          std::optional<std::int32_t> connectType,
                                          WindowHandle window);

// After the service accepted the registration: the registration was the
// user's first login here, so the first-login mark is cleared (config.xml
// takes it with the sync settings, which the returned download saves), and
// returns that download of the sync settings, carrying `syncConfigWindow`
// (0: nobody waits for it).
std::unique_ptr<IEvent> FinishRegistration(Settings& settings, WindowHandle syncConfigWindow);

}  // namespace orv
