/*
 * Stands in for the application and its engine: calls are recorded or counted, and the answers
 * come from values the test sets beforehand. The lists are guarded by a mutex and the scripted
 * results are atomic, because the test and the caller may be on different threads. A scripted
 * failure is still recorded.
 */
#include "tests/ui/ScriptedApplication.h"

namespace orv::test {

Result RecordingReporter::PostEvent(std::unique_ptr<IEvent> event) {
  if (!event) return E_FAIL;
  // Runs before the mutex is taken, so the hook may call Posted() without blocking itself.
  if (onPost) onPost(*event);
  std::lock_guard<std::mutex> guard(mutex_);
  posted_.push_back(std::move(event));
  return S_OK;
}

Result RecordingReporter::CancelEvent(const IEvent* event) {
  std::lock_guard<std::mutex> guard(mutex_);
  cancelled_.push_back(event);
  return cancelResult.load();
}

std::vector<const IEvent*> RecordingReporter::Posted() {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<const IEvent*> all;
  for (const auto& event : posted_) all.push_back(event.get());
  return all;
}

std::vector<const IEvent*> RecordingReporter::Cancelled() {
  std::lock_guard<std::mutex> guard(mutex_);
  return cancelled_;
}

// Destroys the events, so pointers obtained earlier from Posted() must no longer be used.
void RecordingReporter::ClearPosted() {
  std::lock_guard<std::mutex> guard(mutex_);
  posted_.clear();
}

ScriptedApplication::ScriptedApplication() { site_.verificationSmsNumber = "10658000"; }

Result ScriptedApplication::StartService() {
  ++starts;
  return S_OK;
}

Result ScriptedApplication::StopService(bool) {
  ++stops;
  return stopResult.load();
}

void ScriptedApplication::Shutdown() { ++shutdowns; }

Result ScriptedApplication::CleanClientStore(std::int32_t days) {
  cleanedDays = days;
  return cleanResult.load();
}

Result RecordingSms::SendServiceSms(const std::string& text, const std::string& number) {
  std::lock_guard<std::mutex> guard(mutex_);
  sent_.push_back({text, number});
  return result.load();
}

std::vector<SentSms> RecordingSms::Sent() {
  std::lock_guard<std::mutex> guard(mutex_);
  return sent_;
}

}  // namespace orv::test
