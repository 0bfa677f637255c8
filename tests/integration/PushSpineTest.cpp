// The push spine end to end: the application object against orvantide-service
// over real TCP on 127.0.0.1.
#include <gtest/gtest.h>

#include <ctime>
#include <thread>

#include "events/Events.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

using test::ClientHarness;
using test::Eventually;
using test::ServiceProcess;

class PushSpineTest : public ::testing::Test {
 protected:
  void StartService(std::vector<std::string> extra = {}) {
    ASSERT_TRUE(service_.Start({}, std::move(extra)));
    ASSERT_TRUE(test::WriteSiteFile(clientDir_.path(), service_.ports()));
    client_ = std::make_unique<ClientHarness>(clientDir_.path());
    ASSERT_EQ(client_->result(), S_OK);
  }

  void Post(std::unique_ptr<IEvent> event) {
    EXPECT_EQ(client_->app().GetEventReporter().PostEvent(std::move(event)), S_OK);
  }

  // Registers `name` and waits until the screen has the result.
  void Register(const std::string& name) {
    const std::size_t before = client_->ScreenResults().size();
    Post(std::make_unique<EventRegister>(name, "secret", client_->screen().handle()));
    ASSERT_TRUE(Eventually([&] { return client_->ScreenResults().size() == before + 1; }));
    ASSERT_EQ(client_->ScreenResults().back(), S_OK);
  }

  bool TunnelsOpened(const std::string& name, int count) {
    return Eventually([&] { return service_.CountInLog("tunnel: open for " + name) >= count; });
  }

  bool Has(std::uint32_t bits) { return (client_->app().GetServiceState() & bits) != 0; }

  test::TempDir serviceDir_;
  test::TempDir clientDir_;
  ServiceProcess service_{serviceDir_.path()};
  // Declared before the client, so that the client's threads have ended
  // before a manual clock goes away.
  std::unique_ptr<test::ClockScope> clock_;
  std::unique_ptr<ClientHarness> client_;
};

TEST_F(PushSpineTest, RegisteringLogsInAndOpensTheTunnel) {
  StartService();
  Register("alice_01");
  EXPECT_TRUE(Has(ServiceState::kWorking));
  EXPECT_TRUE(Has(ServiceState::kLoggedInOnce));
  EXPECT_TRUE(Has(ServiceState::kAccountActive));
  EXPECT_FALSE(Has(ServiceState::kNoActiveAccount));
  EXPECT_TRUE(TunnelsOpened("alice_01", 1));
  EXPECT_FALSE(client_->app().GetSettings().Lock()->sessionId.empty());
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

TEST_F(PushSpineTest, EveryTunnelKeywordPostsItsEvent) {
  StartService();
  Register("alice_01");
  ASSERT_TRUE(TunnelsOpened("alice_01", 1));
  const struct {
    const char* keyword;
    std::int32_t category;
    std::int32_t operation;
  } cases[] = {
      {"MESSAGE", kCatMail, kOpList},
      {"ACCOUNT", kCatAccount, kOpFetch},
      {"CONFIGURATION", kCatSyncConfig, kOpFetch},
      {"FILTER", kCatFilter, kOpFetch},
      {"ACCOUNTSTATUS", kCatAccountStatus, kOpFetch},
      {"RSS", kCatRss, kOpFetch},
      {"NEWSFLASH", kCatNewsFlash, kOpFetch},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(service_.Command({"notify", "alice_01", c.keyword}), 0) << c.keyword;
    EXPECT_TRUE(Eventually([&] {
      return client_->operations().Count(c.category, c.operation) == 1;
    })) << c.keyword;
  }

  ASSERT_EQ(service_.Command({"notify", "alice_01", "DESTROY"}), 0);
  EXPECT_TRUE(Eventually([&] { return client_->mainWindow().messages(UM_RESET).size() == 1; }));

  // ERROR: the tunnel logs in again and a new tunnel opens after the login.
  const int logins = client_->operations().Count(kCatSession, kOpLogin);
  ASSERT_EQ(service_.Command({"notify", "alice_01", "ERROR"}), 0);
  EXPECT_TRUE(
      Eventually([&] { return client_->operations().Count(kCatSession, kOpLogin) == logins + 1; }));
  EXPECT_TRUE(TunnelsOpened("alice_01", 2));
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

// A verification ticket as the client makes it: the UTC time and a number.
std::string FreshTicket() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof(text), "%Y%m%d%H%M%S", &utc);
  return std::string(text) + "4711";
}

TEST_F(PushSpineTest, AnExpiredSessionIsRenewedAndTheRequestRepeated) {
  StartService({"--session-idle", "0.3"});
  client_->app().GetSettings().Lock()->system.noopInterval = 30;  // polling: no tunnel
  Register("carol_02");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the session expires

  Post(std::make_unique<EventVerifyUser>(FreshTicket(), client_->screen().handle()));
  ASSERT_TRUE(Eventually([&] { return client_->ScreenResults().size() == 2; }));
  EXPECT_EQ(client_->ScreenResults()[1], S_OK);  // the repeated request, not the 407
  EXPECT_EQ(client_->operations().Count(kCatSession, kOpVerifyUser), 2);
  EXPECT_EQ(client_->operations().Count(kCatSession, kOpLogin), 1);
  EXPECT_EQ(service_.CountInLog("VerifyUser with an unknown or expired session (407)"), 1)
      << service_.Log();
  EXPECT_EQ(service_.CountInLog("VerifyUser carol_02: verified"), 1) << service_.Log();
}

TEST_F(PushSpineTest, AStoppedServiceIsANetworkFailureUntilItIsBack) {
  clock_ = std::make_unique<test::ClockScope>();  // the engine's keep-alive timer
  ManualClock& clock = clock_->clock();
  StartService();
  Register("dave_01");
  ASSERT_TRUE(TunnelsOpened("dave_01", 1));
  const test::ServicePorts ports = service_.ports();
  // The login set the keep-alive timer; an advance before the timer thread
  // waits for it would pass it by.
  ASSERT_TRUE(clock.AwaitDeadline(clock.SteadyMs() + 1200 * 1000));

  service_.Stop();
  clock.Advance(1200 * 1000);
  ASSERT_TRUE(Eventually([&] { return Has(ServiceState::kNetworkFailure); }));
  EXPECT_FALSE(Has(ServiceState::kWorking));

  // The failed keep-alive set the engine timer to retry in 60 s; the timer
  // thread sets its wait once it has saved the statistics.
  ASSERT_TRUE(clock.AwaitDeadline(clock.SteadyMs() + 60 * 1000));
  ASSERT_TRUE(service_.Start(ports));
  clock.Advance(60 * 1000);
  ASSERT_TRUE(Eventually([&] { return !Has(ServiceState::kNetworkFailure); }));
  EXPECT_TRUE(Has(ServiceState::kWorking));
}

// The program ended between the two saves of a registration: config.xml
// holds the new user, local.xml still says unregistered. The user registers
// again at the next start; the service refuses the taken name, and the
// client logs in with the stored user instead of refusing for ever.
TEST_F(PushSpineTest, ARegistrationWhoseSecondSaveWasLostEndsWithALogin) {
  StartService();
  Register("frank_01");
  client_.reset();
  const std::string local = clientDir_.File("local.xml");
  std::string text;
  ASSERT_TRUE(ReadWholeFile(local, text));
  for (const char* name : {"register_status", "active_status"}) {
    const std::string saved = std::string("<") + name + " value=\"1\"/>";
    const auto at = text.find(saved);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, saved.size(), std::string("<") + name + " value=\"0\"/>");
  }
  ASSERT_TRUE(ReplaceFileAtomically(local, text));

  const int tunnels = service_.CountInLog("tunnel: open for frank_01");
  client_ = std::make_unique<ClientHarness>(clientDir_.path());
  ASSERT_EQ(client_->result(), S_OK);
  ASSERT_FALSE(client_->app().GetSettings().Lock()->registrationStatus);
  Post(std::make_unique<EventRegister>("frank_01", "secret", client_->screen().handle()));
  ASSERT_TRUE(Eventually([&] { return client_->ScreenResults().size() == 1; }));
  EXPECT_EQ(client_->ScreenResults()[0], S_OK);
  EXPECT_EQ(client_->operations().Count(kCatSession, kOpLogin), 1);
  EXPECT_TRUE(client_->app().GetSettings().Lock()->registrationStatus);
  ASSERT_TRUE(ReadWholeFile(local, text));
  EXPECT_NE(text.find("<register_status value=\"1\"/>"), std::string::npos) << text;
  EXPECT_TRUE(TunnelsOpened("frank_01", tunnels + 1)) << client_->ClientLog() << service_.Log();
}

TEST_F(PushSpineTest, CmwapGoesThroughTheGatewayProxy) {
  StartService();
  client_->app().GetSettings().Lock()->system.connectType = 1;
  Register("erin_01");
  ASSERT_TRUE(TunnelsOpened("erin_01", 1)) << client_->ClientLog() << service_.Log();
  ASSERT_EQ(service_.Command({"notify", "erin_01", "MESSAGE"}), 0);
  EXPECT_TRUE(Eventually([&] { return client_->operations().Count(kCatMail, kOpList) == 1; }));
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

}  // namespace
}  // namespace orv
