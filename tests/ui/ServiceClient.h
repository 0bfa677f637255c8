// A logged-in main window over the application object against a running
// orvantide-service on 127.0.0.1, each in a temporary directory of its own:
// what the screen suites that reach the service start from.
#pragma once

#include <functional>
#include <memory>

#include "app/OrvantideApp.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/LogScope.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "tests/ui/UiHarness.h"

namespace orv::test {

struct ServiceClient {
  // Starts the service, adds `user` with the password "secret#1", runs
  // `prepare` (the service's commands a suite needs before the login),
  // starts the application as that registered user and waits for its
  // login; false when a step fails.
  [[nodiscard]] bool Start(const char* user,
                           const std::function<bool(ServiceProcess&)>& prepare = nullptr);

  // Declared in their order of start; they end in the reverse order.
  std::unique_ptr<TempDir> serviceDir;
  std::unique_ptr<TempDir> clientDir;
  std::unique_ptr<ScopedEnv> configHome;
  std::unique_ptr<LogScope> log;
  std::unique_ptr<ServiceProcess> service;
  std::unique_ptr<OrvantideApp> app;
  std::unique_ptr<UiHarness> h;
};

}  // namespace orv::test
