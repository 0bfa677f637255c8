// The application object in a program directory against a running
// orvantide-service, registered as a user who logged in here before (no
// first-login downloads), with the window over it once the login is
// through: how the screen suites that reach the real service start.
#pragma once

#include <memory>
#include <string>

#include "app/OrvantideApp.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/ui/UiHarness.h"

namespace orv::test {

struct LoggedInApp {
  std::unique_ptr<OrvantideApp> app;
  std::unique_ptr<UiHarness> h;  // destroy before `app`
};

// Writes site.xml for `service` into `dir` and starts the application and
// its window logged in as `user`; false (logged) when one step failed.
[[nodiscard]] bool StartLoggedIn(const std::string& dir, const ServiceProcess& service,
                                 const std::string& user, LoggedInApp& started);

}  // namespace orv::test
