// The application as the main window drives it: starting and stopping the
// service, the shutdown at exit, the service-state bits, and borrowed access
// to what the screens use (the settings record, the engine's event sink, the
// program directory, the site settings, the purge of the client's mail).
//
// Threads: StartService, StopService, CleanClientStore and Shutdown may wait
// for the engine or the mail store, so the main window calls them from its
// dispatcher thread, never from the user-interface thread, one at a time.
// The getters are safe from any thread until Shutdown begins.
#pragma once

#include <cstdint>
#include <string>

#include "config/Settings.h"
#include "config/SiteSettings.h"
#include "events/IEventReporter.h"
#include "platform/ResultCodes.h"

namespace orv {

class IApplication {
 public:
  virtual ~IApplication() = default;

  // Clears the pause bits (0x1000, 0x0040), asks the engine to log in and,
  // outside working time, sets 0x2000. Returns 0.
  virtual Result StartService() = 0;
  // Logs "关闭服务" and asks the engine to stop. While an event runs: E_FAIL
  // and no bit changes. Otherwise clears 0x2000 and 0x0020 and, inside
  // working time, sets 0x1000 (byUser) or 0x0040 (not byUser); 0.
  virtual Result StopService(bool byUser) = 0;
  // At exit, once: stops the application timer and saves the statistics,
  // stops and frees the engine, frees the settings record, ends the mail
  // listener and deletes "error.mark". Afterwards no other member may be
  // called.
  virtual void Shutdown() = 0;

  // The service-state bits (events/ServiceState.h).
  virtual std::uint32_t GetServiceState() = 0;
  // The settings record, owned by the application.
  virtual Settings& GetSettings() = 0;
  // The engine's face for posting and cancelling events.
  virtual IEventReporter& GetEventReporter() = 0;
  // Where every file of the client lives; ends in "/".
  virtual const std::string& GetProgramDirectory() = 0;
  // The installation's site settings (the verification SMS number).
  virtual const SiteSettings& GetSiteSettings() = 0;
  // Empties the folders of the client's mail account; `days` -1 removes
  // every mail. A failure when the store cannot be opened.
  virtual Result CleanClientStore(std::int32_t days) = 0;
};

}  // namespace orv
