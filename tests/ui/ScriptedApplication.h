// The application face the main window drives, scripted: a real settings
// record in a temporary program directory, service-state bits the test
// sets, and an engine face that records what it is handed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/IApplication.h"
#include "events/IEvent.h"
#include "sms/ISmsTransport.h"
#include "tests/support/TempDir.h"

namespace orv::test {

// Records the events it is handed; CancelEvent answers as scripted.
class RecordingReporter final : public IEventReporter {
 public:
  Result PostEvent(std::unique_ptr<IEvent> event) override;
  Result CancelEvent(const IEvent* event) override;
  void OnOperationResult(Result) override {}

  // The events handed over so far, in order (owned here).
  std::vector<const IEvent*> Posted();
  // The posted events of one class.
  template <class E>
  std::vector<const E*> Posted() {
    std::vector<const E*> found;
    for (const IEvent* event : Posted()) {
      if (const auto* typed = dynamic_cast<const E*>(event)) found.push_back(typed);
    }
    return found;
  }
  std::vector<const IEvent*> Cancelled();
  void ClearPosted();

  std::atomic<Result> cancelResult{S_OK};
  // Runs on the dispatcher's thread inside PostEvent, before recording.
  std::function<void(const IEvent&)> onPost;

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<IEvent>> posted_;
  std::vector<const IEvent*> cancelled_;
};

class ScriptedApplication final : public IApplication {
 public:
  ScriptedApplication();

  Result StartService() override;
  Result StopService(bool byUser) override;
  void Shutdown() override;
  std::uint32_t GetServiceState() override { return state.load(); }
  Settings& GetSettings() override { return settings_; }
  IEventReporter& GetEventReporter() override { return reporter; }
  const std::string& GetProgramDirectory() override { return directory_.path(); }
  const SiteSettings& GetSiteSettings() override { return site_; }
  Result CleanClientStore(std::int32_t days) override;

  std::atomic<std::uint32_t> state{0x0001};
  std::atomic<Result> stopResult{S_OK};
  std::atomic<Result> cleanResult{S_OK};
  std::atomic<int> starts{0};
  std::atomic<int> stops{0};
  std::atomic<int> shutdowns{0};
  std::atomic<int> cleanedDays{0};
  RecordingReporter reporter;

 private:
  TempDir directory_;
  Settings settings_;
  SiteSettings site_;
};

struct SentSms {
  std::string text;
  std::string number;
};

class RecordingSms final : public ISmsTransport {
 public:
  Result SendServiceSms(const std::string& text, const std::string& number) override;
  std::vector<SentSms> Sent();
  std::atomic<Result> result{S_OK};

 private:
  std::mutex mutex_;
  std::vector<SentSms> sent_;
};

}  // namespace orv::test
