// The application face over the real client core (engine, session, tunnel,
// operations), for the tests against orvantide-service. The service's
// start and stop only ask the engine; the application object's timer,
// working time and mail store are not part of the core.
#pragma once

#include <memory>

#include "app/ClientCore.h"
#include "app/IApplication.h"

namespace orv::test {

class CoreApplication final : public IApplication {
 public:
  explicit CoreApplication(std::unique_ptr<ClientCore> core) : core_(std::move(core)) {}

  Result StartService() override;
  Result StopService(bool byUser) override;
  // Stops the engine and frees the core.
  void Shutdown() override { core_.reset(); }
  std::uint32_t GetServiceState() override { return core_->state().Get(); }
  Settings& GetSettings() override { return core_->settings(); }
  IEventReporter& GetEventReporter() override { return core_->engine(); }
  const std::string& GetProgramDirectory() override { return core_->programDirectory(); }
  const SiteSettings& GetSiteSettings() override { return core_->site(); }
  // The core has no mail store.
  Result CleanClientStore(std::int32_t) override { return E_FAIL; }

  bool shutDown() const { return core_ == nullptr; }

 private:
  std::unique_ptr<ClientCore> core_;
};

}  // namespace orv::test
