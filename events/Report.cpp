/*
 * Turns the end of an event into a posted window message: the event's own window comes first, and
 * only a login without one falls back to the main window, subject to a process-wide flag.
 */
#include "events/Report.h"

#include <atomic>

#include "events/Messages.h"
#include "platform/MessageRegistry.h"

namespace orv {

namespace {

std::atomic<bool> firstLoginResultHandled{false};

// Gives 0 both for an event that is not reportable and for one whose window is 0, so callers need
// a single test.
WindowHandle WindowOf(const IEvent& event) {
  const auto* reportable = dynamic_cast<const IReportableEvent*>(&event);
  return reportable != nullptr ? reportable->GetWindow() : 0;
}

void PostDone(WindowHandle window, Result code, MessageParam lParam) {
  MessageRegistry::Instance().PostMessage(window, UM_REQUEST_DONE, static_cast<MessageParam>(code),
                                          lParam);
}

}  // namespace

void ReportResult(const IEvent& event, Result code) {
  if (const WindowHandle window = WindowOf(event)) {
    PostDone(window, code, 0);
    return;
  }
  if (event.operation != kOpLogin) return;
  // Failures pass even when the flag is set.
  if (code == S_OK && FirstLoginResultHandled()) return;
  MessageRegistry& registry = MessageRegistry::Instance();
  // With no main window registered, the result is dropped.
  if (const WindowHandle main = registry.FindWindow(kMainWindowClass)) {
    registry.PostMessage(main, UM_LOGIN_RESULT, static_cast<MessageParam>(code), 0);
  }
}

void ReportCount(const IEvent& event, Result code, std::int32_t count) {
  // Unlike ReportResult, a login gets no main-window fallback here.
  if (const WindowHandle window = WindowOf(event)) PostDone(window, code, count);
}

void SetFirstLoginResultHandled(bool handled) { firstLoginResultHandled.store(handled); }

bool FirstLoginResultHandled() { return firstLoginResultHandled.load(); }

}  // namespace orv
