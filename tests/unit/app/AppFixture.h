// The application object on the manual clock, with a scripted service and
// fake operations (tests/unit/engine), the in-memory store, a recording main
// window and a power-supply folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/OrvantideApp.h"
#include "events/Messages.h"
#include "events/Report.h"
#include "platform/AtomicFile.h"
#include "store/memory/MemoryService.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/TempDir.h"
#include "tests/unit/engine/FakeLogic.h"
#include "tests/unit/engine/FakeService.h"

namespace orv::test {

class AppFixture : public ::testing::Test {
 protected:
  static constexpr std::int64_t kTickMs = OrvantideApp::kTickSeconds * 1000;

  AppFixture() { SetFirstLoginResultHandled(false); }
  ~AppFixture() override {
    if (app_) app_->Shutdown();
  }

  // What each test may change before the application starts.
  AppOptions Options() {
    AppOptions options;
    options.programDirectory = dir_.path();
    options.makeSession = [this](Settings&, const SiteSettings&) { return service_.MakeSession(); };
    options.wrapFactory = [this](std::unique_ptr<ILogicFactory>, IEventReporter& reporter) {
      return std::make_unique<FakeLogicFactory>(reporter, journal_);
    };
    options.makeMessageService = [this](const std::string&) {
      auto store = std::make_unique<MemoryMessageService>();
      store_ = store.get();
      return store;
    };
    options.powerSupplyDirectory = dir_.File("power/");
    return options;
  }

  // Starts the application for a registered, active user "alice1" whose
  // two-day jobs have just run; `noopInterval` 1 is push mode.
  void Start(std::int32_t noopInterval = 1) { Start(Options(), noopInterval); }
  void Start(AppOptions options, std::int32_t noopInterval = 1) {
    app_ = std::make_unique<OrvantideApp>(std::move(options));
    ASSERT_EQ(app_->Initialize(), S_OK);
    auto s = app_->GetSettings().Lock();
    s->user.userName = "alice1";
    s->user.password = "secret1";
    s->activeStatus = 1;
    s->registrationStatus = true;
    s->system.noopInterval = noopInterval;
    s->lastProfileTime = clock_->UtcNow();
    s->lastCleanupTime = clock_->UtcNow();
  }

  // Lets the application timer expire once and waits until its tick is over
  // (the timer thread waits for the next expiry).
  void Tick() {
    ASSERT_TRUE(clock_->AwaitDeadline(nextTickMs_));
    clock_->Advance(nextTickMs_ - clock_->SteadyMs());
    nextTickMs_ += kTickMs;
    ASSERT_TRUE(clock_->AwaitDeadline(nextTickMs_));
  }
  void Ticks(int count) {
    for (int i = 0; i < count && !HasFatalFailure(); ++i) Tick();
  }

  bool Has(std::uint32_t bits) { return (app_->GetServiceState() & bits) == bits; }
  bool AwaitState(std::uint32_t bits) {
    return Eventually([&] { return Has(bits); });
  }
  // Starts the service and waits until the login has gone through.
  void LogIn() {
    const std::size_t before = service_.Sent().size();
    ASSERT_EQ(app_->StartService(), S_OK);
    ASSERT_TRUE(service_.AwaitSent(before + 1));
    ASSERT_TRUE(AwaitState(ServiceState::kWorking | ServiceState::kLoggedInOnce));
    ASSERT_TRUE(AwaitIdle());
  }
  bool AwaitIdle() {
    return Eventually([&] { return !app_->IsBusy(); });
  }
  std::vector<std::string> Sent() { return service_.Sent(); }
  // Returns once the main window has handled every message posted to it
  // before: a sent message queues behind them.
  void FlushMainWindow() { MessageRegistry::Instance().SendMessage(mainWindow_.handle(), 0, 0, 0); }

  ClockScope clock_;
  TempDir dir_;
  LogScope log_{dir_.path()};
  RecordingTarget mainWindow_{kMainWindowClass};
  FakeService service_;
  LogicJournal journal_;
  MemoryMessageService* store_ = nullptr;  // owned by the application
  std::int64_t nextTickMs_ = kTickMs;
  std::unique_ptr<OrvantideApp> app_;
};

}  // namespace orv::test
