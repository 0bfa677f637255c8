// The application object, pointed at a running
// orvantide-service through site.xml, with a recording main window and a
// recording screen, a record of every operation the engine runs and a
// recording new-mail alert.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/OrvantideApp.h"
#include "base/Log.h"
#include "device/IMailAlert.h"
#include "events/Messages.h"
#include "platform/AtomicFile.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/LogScope.h"
#include "tests/support/RecordingTarget.h"

namespace orv::test {

// (category, operation) of every event the engine ran, in order.
class OperationRecord {
 public:
  void Add(std::int32_t category, std::int32_t operation) {
    std::lock_guard<std::mutex> guard(mutex_);
    runs_.emplace_back(category, operation);
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> runs() {
    std::lock_guard<std::mutex> guard(mutex_);
    return runs_;
  }
  int Count(std::int32_t category, std::int32_t operation) {
    int count = 0;
    for (const auto& run : runs()) count += run == std::make_pair(category, operation);
    return count;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::int32_t, std::int32_t>> runs_;
};

// Which events the engine is to find no operation for: their run ends
// there, as a run ends when the program stops. Empty: none.
using EventRefusal = std::function<bool(const IEvent&)>;

// Passes every request for an operation to the real factory and records it.
class RecordingFactory final : public ILogicFactory {
 public:
  RecordingFactory(std::unique_ptr<ILogicFactory> real, OperationRecord& record,
                   EventRefusal refuse)
      : real_(std::move(real)), record_(record), refuse_(std::move(refuse)) {}
  std::unique_ptr<ILogic> CreateLogic(IEvent& event) override {
    record_.Add(event.category, event.operation);
    if (refuse_ && refuse_(event)) return nullptr;
    return real_->CreateLogic(event);
  }

 private:
  std::unique_ptr<ILogicFactory> real_;
  OperationRecord& record_;
  EventRefusal refuse_;
};

// Counts the alerts instead of playing them.
class AlertCount {
 public:
  void Add(bool sound) {
    std::lock_guard<std::mutex> guard(mutex_);
    ++(sound ? sounds_ : vibrations_);
  }
  int sounds() {
    std::lock_guard<std::mutex> guard(mutex_);
    return sounds_;
  }
  int vibrations() {
    std::lock_guard<std::mutex> guard(mutex_);
    return vibrations_;
  }

 private:
  std::mutex mutex_;
  int sounds_ = 0;
  int vibrations_ = 0;
};

class CountingAlert final : public IMailAlert {
 public:
  explicit CountingAlert(AlertCount& count) : count_(count) {}
  void PlayAlert(AlertRequest) override { count_.Add(true); }
  void Vibrate() override { count_.Add(false); }

 private:
  AlertCount& count_;
};

inline bool WriteSiteFile(const std::string& dir, const ServicePorts& ports,
                          const std::string& extra = "") {
  const std::string site =
      "<site>\n"
      "    <service_host value=\"127.0.0.1\"/>\n"
      "    <service_port value=\"" +
      std::to_string(ports.http) +
      "\"/>\n"
      "    <tunnel_port value=\"" +
      std::to_string(ports.tunnel) +
      "\"/>\n"
      "    <wap_proxy_host value=\"127.0.0.1\"/>\n"
      "    <wap_proxy_port value=\"" +
      std::to_string(ports.proxy) + "\"/>\n" + extra + "</site>\n";
  return ReplaceFileAtomically(dir + "site.xml", site);
}

class ClientHarness {
 public:
  explicit ClientHarness(const std::string& programDirectory, EventRefusal refuse = nullptr)
      : log_(programDirectory), mainWindow_(kMainWindowClass), screen_("IntegrationScreen") {
    AppOptions options;
    options.programDirectory = programDirectory;
    options.receiveWaitMs = 100;
    options.wrapFactory = [this, refuse = std::move(refuse)](std::unique_ptr<ILogicFactory> real,
                                                             IEventReporter&) {
      return std::make_unique<RecordingFactory>(std::move(real), operations_, refuse);
    };
    options.alert = std::make_unique<CountingAlert>(alerts_);
    app_ = std::make_unique<OrvantideApp>(std::move(options));
    result_ = app_->Initialize();
  }
  ~ClientHarness() { app_.reset(); }

  // Initialize's result: 0 once the engine runs and the mail account exists.
  Result result() const { return result_; }
  OrvantideApp& app() { return *app_; }
  RecordingTarget& mainWindow() { return mainWindow_; }
  RecordingTarget& screen() { return screen_; }
  OperationRecord& operations() { return operations_; }
  AlertCount& alerts() { return alerts_; }
  // Results the screen has received (UM_REQUEST_DONE wParam), in order.
  std::vector<MessageParam> ScreenResults() {
    std::vector<MessageParam> results;
    for (const auto& m : screen_.messages(UM_REQUEST_DONE)) results.push_back(m.wParam);
    return results;
  }
  std::string ClientLog() {
    std::string content;
    (void)ReadWholeFile(app_->GetProgramDirectory() + "log.txt",
                        content);  // a file not written yet is empty
    return content;
  }

 private:
  LogScope log_;  // outlives the application's threads
  RecordingTarget mainWindow_;
  RecordingTarget screen_;
  OperationRecord operations_;
  AlertCount alerts_;
  std::unique_ptr<OrvantideApp> app_;
  Result result_ = E_FAIL;
};

}  // namespace orv::test
