// The client without a window: the safe answers of its main window, the
// run with the stored user (state lines, retried first login, the ends of
// a run) and the set-up by registration and first login.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>

#include "config/SettingsFiles.h"
#include "headless/HeadlessClient.h"
#include "headless/HeadlessWindow.h"
#include "mailstore/ClientStore.h"
#include "tests/unit/app/AppFixture.h"
#include "tests/unit/engine/EngineFixture.h"

namespace orv {
namespace {

using test::Eventually;
using test::Labels;

// Drives HeadlessClient and HeadlessWindow against the fixture's app, with a scripted service and
// a manual clock. What the client says goes through its callback into Lines, which the tests
// search or wait on, in several cases while Run works on another thread. A case calls
// StartHeadless first, then sets up the settings or the service's script, then calls Run, Register
// or Login. Results are read from the exit code, the lines, the requests sent and the settings
// loaded back from disk.
class Lines {
 public:
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> All() {
    // The client's thread may add a line at the same time, so the caller gets a copy and can
    // search it without the lock.
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
  }
  // A line that contains `text`.
  bool Has(const std::string& text) {
    // Looks once and does not wait, so it suits lines that must already be there, as after Run has
    // returned.
    for (const std::string& line : All()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Waits for a line that is exactly `line`.
  bool Await(const std::string& line) {
    // Each try takes a fresh copy. Lines are never removed, so one that came and was followed by
    // others is still found.
    return Eventually([&] {
      const std::vector<std::string> all = All();
      return std::find(all.begin(), all.end(), line) != all.end();
    });
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class HeadlessTest : public test::AppFixture {
 protected:
  void StartHeadless(std::int32_t noopInterval = 1) {
    AppOptions options = Options();
    // Set before Start, which takes the options; without it client_ would not be told of the
    // service's state changes.
    options.onServiceStateChange = [this] { client_.OnServiceStateChanged(); };
    Start(std::move(options), noopInterval);
  }
  // Runs the client on a thread of its own; Finish stops it and returns
  // its exit code.
  void RunInBackground() {
    // The async policy is needed: with the default one Run could be put off until get is called,
    // and a test waiting for a line would wait in vain.
    run_ = std::async(std::launch::async, [this] { return client_.Run(*app_); });
  }
  int Finish() {
    client_.RequestStop();
    // A future gives its result once, so a test uses either Finish or run_.get(), not both.
    return run_.get();
  }
  // Call it once the client runs in the background. Both windows share one class name, so any
  // handle other than the fixture's means that the client's window is up.
  WindowHandle HeadlessMainWindow() {
    // Registered after the fixture's recording window, so it is found.
    EXPECT_TRUE(Eventually([&] {
      return MessageRegistry::Instance().FindWindow(kMainWindowClass) != mainWindow_.handle();
    }));
    return MessageRegistry::Instance().FindWindow(kMainWindowClass);
  }
  std::size_t LoginsSent() {
    std::size_t count = 0;
    // The comparison adds 1 or 0, and the label must match in full, so other requests do not
    // count.
    for (const std::string& sent : Sent()) count += sent == "Login";
    return count;
  }

  // The order of these members matters, as they are destroyed in reverse: run_ first, whose
  // destructor waits for the thread to end, then client_, and only then the lines_ that both write
  // to.
  Lines lines_;
  test::FakeService& service() { return service_; }
  HeadlessClient client_{[this](const std::string& line) { lines_.Add(line); }};
  std::future<int> run_;
};

TEST_F(HeadlessTest, TheWindowAnswersWithTheSafeDefaults) {
  StartHeadless();
  std::vector<std::pair<std::uint32_t, MessageParam>> notices;
  HeadlessWindow window(
      *app_, [this](const std::string& line) { lines_.Add(line); },
      [&](std::uint32_t message, MessageParam wParam) { notices.emplace_back(message, wParam); });
  MessageRegistry& registry = MessageRegistry::Instance();

  MailAccount chosen;
  // The parameter carries the address of chosen, and the window must have filled it by the time
  // SendMessage returns, since it is checked right after.
  registry.SendMessage(window.handle(), UM_CHOOSE_SEND_ACCOUNT, 0,
                       reinterpret_cast<MessageParam>(&chosen));
  EXPECT_TRUE(chosen.identity.empty());  // no default account: nothing chosen
  {
    // The block gives up the settings lock before the next message, whose answer depends on the
    // settings.
    auto s = app_->GetSettings().Lock();
    MailAccount first;
    first.identity = "a1";
    first.address = "first@example.org";
    MailAccount second = first;
    second.identity = "a2";
    second.address = "second@example.org";
    // The default is the account added second, so an answer that just took the first one would be
    // caught.
    second.isDefault = true;
    ASSERT_EQ(s->AddAccount(first), S_OK);
    ASSERT_EQ(s->AddAccount(second), S_OK);
  }
  registry.SendMessage(window.handle(), UM_CHOOSE_SEND_ACCOUNT, 0,
                       reinterpret_cast<MessageParam>(&chosen));
  EXPECT_EQ(chosen.identity, "a2");

  // Starts at 1 so that the 0 expected below proves that the window wrote its answer.
  std::uint8_t answer = 1;
  registry.SendMessage(window.handle(), UM_NEW_VERSION, 0, reinterpret_cast<MessageParam>(&answer));
  EXPECT_EQ(answer, 0);
  registry.SendMessage(window.handle(), UM_NEW_VERSION, 0, 0);  // no new version: nothing to do
  answer = 1;
  registry.SendMessage(window.handle(), UM_FORCED_UPGRADE, 0,
                       reinterpret_cast<MessageParam>(&answer));
  EXPECT_EQ(answer, 0);
  SettingsData saved;
  // Read back from disk and not from memory, because the mark has to outlast this process.
  ASSERT_TRUE(LoadLocal(dir_.path(), saved));
  EXPECT_TRUE(saved.forcedUpgradePending);  // asked again by a client with a window

  registry.SendMessage(window.handle(), UM_LOGIN_RESULT, E_SOCKET_CONN, 0);
  registry.SendMessage(window.handle(), UM_LOW_BATTERY, 0, 0);
  // The exact comparison also shows that the choice of account and both upgrade messages were
  // answered by the window alone and not passed on.
  EXPECT_EQ(notices, (std::vector<std::pair<std::uint32_t, MessageParam>>{
                         {UM_LOGIN_RESULT, E_SOCKET_CONN}, {UM_LOW_BATTERY, 0}}));
  EXPECT_TRUE(lines_.Has("sending through the default mailbox account second@example.org"));
}

TEST_F(HeadlessTest, RunLogsInTellsTheStateAndEndsOnRequest) {
  StartHeadless();
  RunInBackground();
  ASSERT_TRUE(lines_.Await("logged in"));
  // Both lines are awaited before Finish, or the stop could come before the state was told.
  ASSERT_TRUE(lines_.Await("service state 0x8022: working normally"));
  EXPECT_EQ(Sent(), Labels({"Login"}));
  EXPECT_EQ(Finish(), 0);
  const std::vector<std::string> all = lines_.All();
  // Without a site.xml the run names the file first, and ends with its end.
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(all[0],
            dir_.File("site.xml") +
                " does not exist; the built-in service service.orvantide.invalid:80 is used");
  EXPECT_EQ(all[1], "logging in as alice1 at service.orvantide.invalid:80 (push)");
  EXPECT_EQ(all.back(), "the client stops");
  // Its place among the lines is left open, unlike that of the first two and the last.
  EXPECT_NE(std::find(all.begin(), all.end(), "service state 0x1: not logged in"), all.end());
}

TEST_F(HeadlessTest, WithoutAUserOrWithAutomaticLoginOffTheRunEndsAtOnce) {
  StartHeadless();
  // The lock is a temporary that ends with this statement, so it is free again when Run needs the
  // settings.
  app_->GetSettings().Lock()->registrationStatus = false;
  EXPECT_EQ(client_.Run(*app_), HeadlessClient::kExitNotSetUp);
  EXPECT_TRUE(lines_.Has("no user is set up"));
  {
    auto s = app_->GetSettings().Lock();
    // The user is set up again, so automatic login alone is what ends the second run.
    s->registrationStatus = true;
    s->system.autoLogin = false;
  }
  EXPECT_EQ(client_.Run(*app_), HeadlessClient::kExitNotSetUp);
  EXPECT_TRUE(lines_.Has("automatic login is off"));
  EXPECT_TRUE(Sent().empty());
}

// A client started before the network is up retries its first login every
// minute until it succeeds; afterwards the supervision keeps it going.
TEST_F(HeadlessTest, AFirstLoginWithoutNetworkIsRetriedEveryMinute) {
  StartHeadless();
  // One scripted failure for the first login; the retry finds no script left and gets the
  // service's usual answer.
  service_.Script({test::FailInSend(E_SOCKET_CONN)});
  // The manual clock stands still until Advance, so the deadline of the retry is exactly this time
  // plus kLoginRetryMs.
  const std::int64_t start = clock_->SteadyMs();
  RunInBackground();
  ASSERT_TRUE(lines_.Await(
      "the login at service.orvantide.invalid:80 failed: the service could not be reached "
      "(0xfac03208); trying again every minute"));
  // The client must already be waiting when the clock moves. If the clock moved first, the wait
  // would start after the jump and its end would not be reached.
  ASSERT_TRUE(clock_->AwaitDeadline(start + HeadlessClient::kLoginRetryMs));
  clock_->Advance(HeadlessClient::kLoginRetryMs);
  ASSERT_TRUE(lines_.Await("logged in"));
  EXPECT_EQ(LoginsSent(), 2u);
  EXPECT_EQ(Finish(), 0);
}

TEST_F(HeadlessTest, ALoginTheServiceRefusesEndsTheRun) {
  StartHeadless();
  service_.Script({test::Answer(E_WRONG_PASSWORD)});
  RunInBackground();
  // No stop is requested: a refusal ends the run by itself, whereas a service that cannot be
  // reached is tried again. The get both waits for the end and checks it.
  EXPECT_EQ(run_.get(), HeadlessClient::kExitNotSetUp);
  EXPECT_TRUE(lines_.Has("the service refused the login: the password is wrong (405)"));
}

TEST_F(HeadlessTest, ALowBatteryEndsTheRun) {
  StartHeadless();
  RunInBackground();
  ASSERT_TRUE(lines_.Await("logged in"));
  // Posted only after the login, so the message meets a run in progress; the run then ends with 0,
  // as after a requested stop.
  MessageRegistry::Instance().PostMessage(HeadlessMainWindow(), UM_LOW_BATTERY, 0, 0);
  EXPECT_EQ(run_.get(), 0);
  EXPECT_TRUE(lines_.Has("power protection"));
}

TEST_F(HeadlessTest, TheServicesResetDeletesSettingsAndMailAndEndsTheRun) {
  StartHeadless();
  RunInBackground();
  ASSERT_TRUE(lines_.Await("logged in"));
  // The folder must exist beforehand, or its absence after the reset would prove nothing.
  ASSERT_EQ(::access(dir_.File(kPimBackupFolder).c_str(), F_OK), 0);
  MessageRegistry::Instance().PostMessage(HeadlessMainWindow(), UM_RESET, 0, 0);
  EXPECT_EQ(run_.get(), 0);
  EXPECT_NE(::access(dir_.File(kPimBackupFolder).c_str(), F_OK), 0);
  SettingsData saved;
  // The user name and the registration mark are saved in different files, so both are loaded to
  // see that the reset reached the disk.
  ASSERT_TRUE(LoadConfig(dir_.path(), saved));
  EXPECT_TRUE(saved.user.userName.empty());
  ASSERT_TRUE(LoadLocal(dir_.path(), saved));
  EXPECT_FALSE(saved.registrationStatus);
}

TEST_F(HeadlessTest, AResetWhoseMailCannotBeDeletedSaysSoAndEndsTheRun) {
  StartHeadless();
  RunInBackground();
  ASSERT_TRUE(lines_.Await("logged in"));
  // Set only after the login, so what fails is the reset's own access to the mail. The settings
  // must be reset all the same, while the folder stays.
  store_->SetLogonResult(E_FAIL);
  MessageRegistry::Instance().PostMessage(HeadlessMainWindow(), UM_RESET, 0, 0);
  EXPECT_EQ(run_.get(), 0);
  EXPECT_TRUE(lines_.Has(
      "its settings are reset, but its mail could not be deleted: it failed (0x80004005)"));
  EXPECT_EQ(::access(dir_.File(kPimBackupFolder).c_str(), F_OK), 0);
  EXPECT_TRUE(app_->GetSettings().Lock()->user.userName.empty());
}

TEST_F(HeadlessTest, RegisteringStoresTheUserAndDownloadsTheSyncSettings) {
  StartHeadless();
  {
    auto s = app_->GetSettings().Lock();
    s->registrationStatus = false;
    s->system.firstLogin = true;
  }
  EXPECT_EQ(client_.Register(*app_, "bob_123", "pass#word"), 0);
  // The registration itself and one request after it, for the sync settings; the accounts and
  // filters that a first login fetches are not asked for.
  EXPECT_EQ(Sent(), Labels({"Register", "Event4/4"}));
  // The download of the sync settings saves config.xml with the mark.
  EXPECT_FALSE(app_->GetSettings().Lock()->system.firstLogin);
  EXPECT_TRUE(lines_.Has("registered bob_123"));
}

TEST_F(HeadlessTest, ATakenNameOrBadInputEndsTheRegistration) {
  StartHeadless();
  // Each of these two calls spoils one input and keeps the other good, and neither may reach the
  // service.
  EXPECT_EQ(client_.Register(*app_, "bob", "pass#word"), HeadlessClient::kExitUsage);
  EXPECT_EQ(client_.Register(*app_, "bob_123", "pass word"), HeadlessClient::kExitUsage);
  EXPECT_TRUE(Sent().empty());
  // Scripted only now, since the calls above use up no answer; a refusal by the service ends with
  // 1.
  service_.Script({test::Answer(E_USER_EXISTS)});
  EXPECT_EQ(client_.Register(*app_, "bob_123", "pass#word"), 1);
  EXPECT_TRUE(lines_.Has("the registration failed: the user name is taken (403)"));
}

TEST_F(HeadlessTest, AFirstLoginDownloadsWhatTheLoginScreenDownloads) {
  StartHeadless();
  {
    // Leftovers of an earlier user: the traffic count of 99 and the connect type of 1 must both be
    // 0 after carol_1 has logged in.
    auto s = app_->GetSettings().Lock();
    s->registrationStatus = false;
    s->activeStatus = 0;
    s->statistics.fluxIn = 99;
    s->system.connectType = 1;
  }
  EXPECT_EQ(client_.Login(*app_, "carol_1", "secret!"), 0);
  // The set-up ends with the sync settings' answer; which download runs
  // when depends on how fast each answer comes (their order is the
  // downloads' own test), so the four are compared once all have gone.
  ASSERT_TRUE(Eventually([&] { return Sent().size() == 5; }));
  std::vector<std::string> sent = Sent();
  EXPECT_EQ(sent.front(), "Login");
  // Login must come first, so only the rest is sorted. The order is that of text, which puts
  // Event12/4 before Event4/4.
  std::sort(sent.begin() + 1, sent.end());
  EXPECT_EQ(sent, Labels({"Login", "Event12/4", "Event4/4", "FetchAccount", "FetchFilter"}));
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(dir_.path(), saved));
  EXPECT_EQ(saved.user.userName, "carol_1");
  EXPECT_EQ(saved.user.password, "secret!");
  EXPECT_FALSE(saved.system.firstLogin);
  EXPECT_TRUE(saved.system.autoLogin);
  EXPECT_EQ(saved.system.connectType, 0);  // another user: the system settings' defaults
  ASSERT_TRUE(LoadLocal(dir_.path(), saved));
  EXPECT_TRUE(saved.registrationStatus);
  EXPECT_EQ(saved.activeStatus, 1);
  ASSERT_TRUE(LoadStatistic(dir_.path(), saved));
  EXPECT_EQ(saved.statistics.fluxIn, 0u);
}

TEST_F(HeadlessTest, AnOrdinaryLoginDownloadsNothing) {
  StartHeadless();
  // alice1 is the stored user, and with this mark off the login counts as an ordinary one.
  app_->GetSettings().Lock()->system.firstLogin = false;
  EXPECT_EQ(client_.Login(*app_, "alice1", "secret1"), 0);
  EXPECT_EQ(Sent(), Labels({"Login"}));
}

TEST_F(HeadlessTest, AFailedLoginSwitchesAutomaticLoginOff) {
  StartHeadless();
  service_.Script({test::Answer(E_WRONG_PASSWORD)});
  EXPECT_EQ(client_.Login(*app_, "alice1", "wrong!!"), 1);
  EXPECT_TRUE(lines_.Has("the login failed: the password is wrong (405)"));
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(dir_.path(), saved));
  // With this setting off in the saved file, a later Run ends at once instead of logging in.
  EXPECT_FALSE(saved.system.autoLogin);
}

TEST_F(HeadlessTest, AStopEndsASetUpThatWaits) {
  StartHeadless();
  // The service keeps back its answer, so Login stays waiting and needs a thread of its own.
  service_.Script({test::Hold()});
  auto login =
      std::async(std::launch::async, [this] { return client_.Login(*app_, "alice1", "secret1"); });
  // Makes sure that the request is under way, so the stop meets a waiting login and not one that
  // has yet to begin.
  ASSERT_TRUE(service_.AwaitSent(1));
  client_.RequestStop();
  EXPECT_EQ(login.get(), 1);
}

}  // namespace
}  // namespace orv
