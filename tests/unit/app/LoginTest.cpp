// The login of a typed user: the choices stored before it, another user
// starting afresh, and the downloads after a first login that the login
// waits for.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/Login.h"
#include "config/SettingsFiles.h"
#include "events/Events.h"
#include "tests/unit/app/AppFixture.h"

namespace orv {
namespace {

class LoginTest : public test::AppFixture {
 protected:
  void SetUp() override { Start(); }

  Login::Step Report(Login& login, Result code) {
    return login.OnResult(code, kWindow, [this](std::unique_ptr<IEvent> event, bool awaited) {
      posted_.emplace_back(std::move(event), awaited);
    });
  }
  Settings& settings() { return app_->GetSettings(); }

  static constexpr WindowHandle kWindow = 7;
  std::vector<std::pair<std::unique_ptr<IEvent>, bool>> posted_;
};

TEST_F(LoginTest, TheChoicesAreSavedAndTheTypedUserLogsIn) {
  settings().Lock()->system.firstLogin = false;
  Login login(settings(), dir_.path());
  const std::unique_ptr<IEvent> event =
      login.Start("alice1", "new#pass", 1, /*autoLogin=*/false, kWindow);
  const auto& posted = dynamic_cast<const EventLogin&>(*event);
  EXPECT_EQ(posted.user.userName, "alice1");
  EXPECT_EQ(posted.user.password, "new#pass");
  EXPECT_EQ(posted.GetWindow(), kWindow);
  EXPECT_FALSE(login.userChanged());
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(dir_.path(), saved));
  EXPECT_EQ(saved.system.connectType, 1);
  EXPECT_FALSE(saved.system.autoLogin);
  EXPECT_EQ(settings().Lock()->user.password, "new#pass");
}

TEST_F(LoginTest, AnotherUserStartsAfreshWithoutTheChoicesJustMade) {
  {
    auto s = settings().Lock();
    s->statistics.fluxIn = 99;
    s->system.powerLimit = true;
  }
  Login login(settings(), dir_.path());
  const std::unique_ptr<IEvent> event = login.Start("carol_1", "secret!", 1, false, kWindow);
  EXPECT_TRUE(login.userChanged());
  {
    auto s = settings().Lock();
    EXPECT_EQ(s->user.userName, "carol_1");
    EXPECT_EQ(s->statistics.fluxIn, 0u);
    EXPECT_EQ(s->system.connectType, 0);
    EXPECT_TRUE(s->system.autoLogin);
    EXPECT_FALSE(s->system.powerLimit);
    EXPECT_TRUE(s->system.firstLogin);
  }
  SettingsData saved;
  ASSERT_TRUE(LoadStatistic(dir_.path(), saved));
  EXPECT_EQ(saved.statistics.fluxIn, 0u);
}

TEST_F(LoginTest, AFirstLoginWaitsForTheSyncSettingsOfItsDownloads) {
  {
    auto s = settings().Lock();
    s->system.firstLogin = true;
    s->registrationStatus = false;
    s->activeStatus = 0;
  }
  Login login(settings(), dir_.path());
  login.Start("alice1", "secret1", std::nullopt, true, kWindow);
  ASSERT_EQ(Report(login, S_OK), Login::Step::kDownload);
  EXPECT_TRUE(login.initialDownloadRunning());
  ASSERT_EQ(posted_.size(), 4u);
  for (std::size_t i = 0; i < posted_.size(); ++i) {
    const auto& event = dynamic_cast<const IReportableEvent&>(*posted_[i].first);
    const bool syncSettings = event.category == kCatSyncConfig;
    EXPECT_EQ(posted_[i].second, syncSettings) << i;
    EXPECT_EQ(event.GetWindow(), syncSettings ? kWindow : 0) << i;
  }
  {
    auto s = settings().Lock();
    EXPECT_TRUE(s->registrationStatus);
    EXPECT_EQ(s->activeStatus, 1);
    EXPECT_FALSE(s->system.firstLogin);
  }
  // The sync settings have arrived: the login is done and saved.
  ASSERT_EQ(Report(login, S_OK), Login::Step::kDone);
  EXPECT_FALSE(login.initialDownloadRunning());
  EXPECT_EQ(posted_.size(), 4u);
  SettingsData saved;
  ASSERT_TRUE(LoadLocal(dir_.path(), saved));
  EXPECT_TRUE(saved.registrationStatus);
  ASSERT_TRUE(LoadConfig(dir_.path(), saved));
  EXPECT_FALSE(saved.system.firstLogin);
}

TEST_F(LoginTest, AnOrdinaryLoginIsDoneAtOnce) {
  settings().Lock()->system.firstLogin = false;
  Login login(settings(), dir_.path());
  login.Start("alice1", "secret1", std::nullopt, true, kWindow);
  EXPECT_EQ(Report(login, S_OK), Login::Step::kDone);
  EXPECT_TRUE(posted_.empty());
}

TEST_F(LoginTest, AFailureAtAnyStageSwitchesAutomaticLoginOff) {
  settings().Lock()->system.firstLogin = true;
  Login login(settings(), dir_.path());
  login.Start("alice1", "secret1", std::nullopt, true, kWindow);
  ASSERT_EQ(Report(login, S_OK), Login::Step::kDownload);
  EXPECT_EQ(Report(login, E_UNKNOWN_USER), Login::Step::kFailed);
  EXPECT_FALSE(login.initialDownloadRunning());
  EXPECT_FALSE(settings().Lock()->system.autoLogin);
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(dir_.path(), saved));
  EXPECT_FALSE(saved.system.autoLogin);
}

}  // namespace
}  // namespace orv
