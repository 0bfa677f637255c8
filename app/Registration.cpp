/*
 * Builds the events for both ends of a registration; each function changes the settings in memory
 * first and leaves posting to the caller.
 */
#include "app/Registration.h"

#include "events/Events.h"

namespace orv {

std::unique_ptr<IEvent> StartRegistration(Settings& settings, const std::string& userName,
                                          const std::string& password,
                                          std::optional<std::int32_t> connectType,
                                          WindowHandle window) {
  // Without a choice the stored connection type stays; the lock ends with this statement.
  if (connectType) settings.Lock()->system.connectType = *connectType;
  return std::make_unique<EventRegister>(userName, password, window);
}

std::unique_ptr<IEvent> FinishRegistration(Settings& settings, WindowHandle syncConfigWindow) {
  settings.Lock()->system.firstLogin = false;
  return std::make_unique<EventFetchSyncConfig>(syncConfigWindow);
}

}  // namespace orv
