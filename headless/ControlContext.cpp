#include "headless/ControlContext.h"

#include "events/Messages.h"
#include "platform/Clock.h"
#include "platform/ThreadMessageTarget.h"

namespace orv::control {
namespace {

// The windows of the control command: each event's report reaches one.
constexpr char kControlWindowClass[] = "OrvantideControl";
// As a screen waits: every event ends with a report, at the latest when its
// exchange times out.
constexpr std::int64_t kReportWaitMs = 3'600'000;

}  // namespace

Context::Context(IApplication& app, StartupProgram startup, std::function<void()> endClient)
    : app_(app), startup_(std::move(startup)), endClient_(std::move(endClient)) {}

void Context::Close() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    closed_ = true;
  }
  wake_.notify_all();
}

std::optional<Result> Context::RunEvent(const MakeEvent& make) {
  std::optional<Result> report;
  auto target = std::make_shared<ThreadMessageTarget>(
      [this, &report](std::uint32_t message, MessageParam wParam, MessageParam) -> MessageParam {
        if (message == UM_REQUEST_DONE) {
          {
            std::lock_guard<std::mutex> guard(mutex_);
            if (!report) report = static_cast<Result>(wParam);
          }
          wake_.notify_all();
        }
        return 0;
      });
  const WindowHandle window = MessageRegistry::Instance().Register(kControlWindowClass, target);
  std::optional<Result> outcome;
  const Result posted = app_.GetEventReporter().PostEvent(make(window));
  if (posted != S_OK) {
    outcome = posted;
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    Clock().WaitUntil(wake_, lock, Clock().SteadyMs() + kReportWaitMs,
                      [&] { return closed_ || report.has_value(); });
    outcome = report;
  }
  // Unregistered first, so that a late report is dropped; Shutdown ends the
  // target's thread before `report` goes.
  MessageRegistry::Instance().Unregister(window);
  target->Shutdown();
  return outcome;
}

}  // namespace orv::control
