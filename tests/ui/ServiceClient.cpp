/*
 * Brings up the service, the application and the window in turn, each step using what the one
 * before left: the service's ports go into the client's site file before the application
 * initializes in that directory.
 */
#include "tests/ui/ServiceClient.h"

#include <QTest>

#include "tests/integration/ClientHarness.h"

namespace orv::test {

bool ServiceClient::Start(const char* user, const std::function<bool(ServiceProcess&)>& prepare) {
  serviceDir = std::make_unique<TempDir>();
  clientDir = std::make_unique<TempDir>();
  configHome = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", clientDir->File("xdg").c_str());
  log = std::make_unique<LogScope>(clientDir->path());
  service = std::make_unique<ServiceProcess>(serviceDir->path());
  if (!service->Start() || !WriteSiteFile(clientDir->path(), service->ports())) return false;
  std::string output;
  if (service->Command({"user", "add", user}, "secret#1\n", output) != 0) return false;
  if (prepare && !prepare(*service)) return false;
  AppOptions options;
  options.programDirectory = clientDir->path();
  app = std::make_unique<OrvantideApp>(std::move(options));
  if (app->Initialize() != S_OK) return false;
  {
    // The settings lock ends with this block, so it is free again before the window harness starts
    // and begins polling.
    auto s = app->GetSettings().Lock();
    MakeRegistered(*s, true);
    s->user.userName = user;
    s->system.firstLogin = false;
  }
  h = std::make_unique<UiHarness>(*app);
  h->Start();
  // Settle runs before each look at loggedIn, and the wait gives up after 20 seconds.
  return QTest::qWaitFor(
      [&] {
        h->Settle();
        return h->Lock()->loggedIn;
      },
      20000);
}

}  // namespace orv::test
