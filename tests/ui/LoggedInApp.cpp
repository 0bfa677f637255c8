/*
 * Builds a logged-in client in stages: the site file, the application, the registered user, then
 * the window, whose login is awaited for up to 20 seconds. The order matters because the
 * application starts from that directory and the window reads the user's settings. A failure
 * returns false but leaves in `started` what was already built.
 */
#include "tests/ui/LoggedInApp.h"

#include <QTest>

#include "tests/integration/ClientHarness.h"

namespace orv::test {

bool StartLoggedIn(const std::string& dir, const ServiceProcess& service, const std::string& user,
                   LoggedInApp& started) {
  if (!WriteSiteFile(dir, service.ports())) {
    qWarning("site.xml could not be written");
    return false;
  }
  AppOptions options;
  options.programDirectory = dir;
  started.app = std::make_unique<OrvantideApp>(std::move(options));
  if (started.app->Initialize() != S_OK) {
    qWarning("the application did not start");
    return false;
  }
  {
    // The block ends the hold on the settings before the window starts and needs them itself.
    auto s = started.app->GetSettings().Lock();
    MakeRegistered(*s, true);
    s->user.userName = user;
    s->system.firstLogin = false;
  }
  started.h = std::make_unique<UiHarness>(*started.app);
  started.h->Start();
  const bool loggedIn = QTest::qWaitFor(
      [&] {
        started.h->Settle();
        return started.h->Lock()->loggedIn;
      },
      20000);
  if (!loggedIn) qWarning("no login within 20 s");
  return loggedIn;
}

}  // namespace orv::test
