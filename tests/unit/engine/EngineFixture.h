// The engine with a scripted service and fake operations, on the manual
// clock, logging into a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Log.h"
#include "config/Settings.h"
#include "engine/SyncEngine.h"
#include "events/Events.h"
#include "events/Messages.h"
#include "events/Report.h"
#include "events/ServiceState.h"
#include "platform/AtomicFile.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/TempDir.h"
#include "tests/unit/engine/FakeLogic.h"
#include "tests/unit/engine/FakeService.h"

namespace orv::test {

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture() { SetFirstLoginResultHandled(false); }
  ~EngineFixture() override {
    if (engine_) engine_->Uninitialize();
  }

  // Builds and initializes the engine; noop interval 1 is push mode.
  void MakeEngine(std::int32_t noopInterval = 1) {
    {
      auto s = settings_.Lock();
      s->system.noopInterval = noopInterval;
      s->user.userName = "alice";
      s->user.password = "secret";
      s->activeStatus = 1;
    }
    EngineParts parts{settings_,
                      state_,
                      service_.MakeSession(),
                      [this](IEventReporter& reporter) {
                        return std::make_unique<FakeLogicFactory>(reporter, journal_);
                      },
                      [this] { ++statisticsSaves_; },
                      [this] { RunBeforeSend(); }};
    parts.serviceReached = [this] { ++serviceReached_; };
    engine_ = std::make_unique<SyncEngine>(std::move(parts));
    ASSERT_EQ(engine_->Initialize(), S_OK);
  }

  // Logs in (the service answers 0) and waits until the engine is idle.
  void LogIn() {
    const std::size_t before = service_.Sent().size();
    ASSERT_EQ(engine_->Login(), S_OK);
    ASSERT_TRUE(service_.AwaitSent(before + 1));
    ASSERT_TRUE(AwaitIdle());
    ASSERT_TRUE(engine_->State() & SyncEngine::kLoggedIn);
  }

  // Plays the push tunnel's first keyword or keep-alive line: the service
  // has accepted the session (push mode, after LogIn).
  void AcceptSession() {
    ASSERT_TRUE(Eventually([&] { return service_.tunnelStarts() > 0; }));
    service_.tunnelReceiver()->OnSessionAccepted();
  }

  Result Post(std::unique_ptr<IEvent> event) { return engine_->PostEvent(std::move(event)); }
  // Posts and returns the event's handle for CancelEvent.
  const IEvent* PostKept(std::unique_ptr<IEvent> event) {
    const IEvent* handle = event.get();
    EXPECT_EQ(engine_->PostEvent(std::move(event)), S_OK);
    return handle;
  }

  // Runs `hook` once, inside the engine between building the next request
  // and handing it to the session.
  void BeforeNextSend(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(hookMutex_);
    beforeSend_ = std::move(hook);
  }
  void RunBeforeSend() {
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> guard(hookMutex_);
      hook.swap(beforeSend_);
    }
    if (hook) hook();
  }

  bool AwaitIdle() {
    return Eventually([&] { return !engine_->IsBusy(); });
  }
  // Waits until `count` requests have gone out and the engine is idle.
  bool AwaitSentAndIdle(std::size_t count) { return service_.AwaitSent(count) && AwaitIdle(); }

  // The results the screen has received, in order.
  std::vector<Result> ScreenResults() {
    std::vector<Result> results;
    for (const auto& m : screen_.messages(UM_REQUEST_DONE)) {
      results.push_back(static_cast<Result>(m.wParam));
    }
    return results;
  }
  bool AwaitScreenResults(std::size_t count) {
    return Eventually([&] { return ScreenResults().size() >= count; });
  }

  std::string Log() {
    std::string content;
    (void)ReadWholeFile(dir_.File("log.txt"), content);  // a file not written yet is empty
    return content;
  }

  ClockScope clock_;
  TempDir dir_;
  LogScope log_{dir_.path()};
  Settings settings_;
  ServiceState state_;
  FakeService service_;
  LogicJournal journal_;
  RecordingTarget screen_{"EngineTestScreen"};
  std::atomic<int> statisticsSaves_{0};
  std::atomic<int> serviceReached_{0};
  std::mutex hookMutex_;
  std::function<void()> beforeSend_;
  std::unique_ptr<SyncEngine> engine_;
};

inline std::unique_ptr<IEvent> MailConfig(const std::string& address, WindowHandle window = 0) {
  return std::make_unique<EventFetchMailConfig>(address, window);
}

inline std::vector<std::string> Labels(std::initializer_list<const char*> labels) {
  return std::vector<std::string>(labels.begin(), labels.end());
}

}  // namespace orv::test
