// What the operation tests share: a reporter that records what operations
// hand to the engine, a screen that records its result messages, a settings
// record with its files in a temporary directory, and the log of the case.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Log.h"
#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "events/Messages.h"
#include "events/Request.h"
#include "events/Response.h"
#include "platform/AtomicFile.h"
#include "protocol/LogicContext.h"
#include "protocol/LogicFactory.h"
#include "tests/support/LogScope.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/TempDir.h"

namespace orv::test {

class RecordingReporter final : public IEventReporter {
 public:
  Result PostEvent(std::unique_ptr<IEvent> event) override {
    posted.push_back(std::move(event));
    return S_OK;
  }
  Result CancelEvent(const IEvent*) override { return S_OK; }
  void OnOperationResult(Result code) override { results.push_back(code); }

  std::vector<std::unique_ptr<IEvent>> posted;
  std::vector<Result> results;
};

// A connecter that asks the main window as the application's connecter
// does: synchronously, and not at all when there is no main window.
class MainWindowConnecter final : public IUIConnecter {
 public:
  MessageParam SendToMainWindow(std::uint32_t message, MessageParam lParam) override {
    MessageRegistry& registry = MessageRegistry::Instance();
    const WindowHandle main = registry.FindWindow(kMainWindowClass);
    return main == 0 ? 0 : registry.SendMessage(main, message, 0, lParam);
  }
  void StartProgress(std::uint32_t, std::uint32_t) override {}
  void SetProgress(std::uint32_t) override {}
  void EndProgress(bool) override {}
};

inline std::string Compact(const tinyxml2::XMLDocument& document) {
  tinyxml2::XMLPrinter printer(nullptr, true);
  document.Print(&printer);
  return printer.CStr();
}

class LogicTest : public ::testing::Test {
 protected:
  LogicContext Context(IUIConnecter* connecter = nullptr) {
    return LogicContext{reporter_, settings_, connecter, dir_.path(),
                        [this](const std::string& url) {
                          opened_.push_back(url);
                          return true;
                        }};
  }

  // Builds the event's request with the class the factory picks for it and
  // returns the document printed compactly ("" when none was built).
  std::string BuildCompact(IEvent& event, Request& request) {
    LogicFactory factory(reporter_, settings_, nullptr, dir_.path());
    std::unique_ptr<ILogic> logic = factory.CreateLogic(event);
    EXPECT_NE(logic, nullptr) << event.category << "/" << event.operation;
    if (!logic) return {};
    EXPECT_EQ(logic->BuildRequest(request), S_OK);
    EXPECT_EQ(request.operation, event.operation);
    return Compact(request.document);
  }

  std::string BuildCompact(IEvent& event) {
    Request request;
    std::string printed = BuildCompact(event, request);
    EXPECT_TRUE(request.parts.empty());
    return printed;
  }

  static std::unique_ptr<Response> MakeResponse(Result code, const char* xml) {
    auto response = std::make_unique<Response>();
    response->result = code;
    EXPECT_EQ(response->document.Parse(xml), tinyxml2::XML_SUCCESS) << xml;
    return response;
  }

  // The log entries of this case without their "ERR: hh:mm:ss: " prefix.
  std::vector<std::string> LogEntries() {
    std::string content;
    (void)ReadWholeFile(dir_.File("log.txt"), content);  // a file not written yet is empty
    std::vector<std::string> entries;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      entries.push_back(line.size() > 15 ? line.substr(15) : line);
    }
    return entries;
  }

  std::string FileText(const std::string& name) {
    std::string content;
    (void)ReadWholeFile(dir_.File(name), content);  // a file not written yet is empty
    return content;
  }

  bool FileExists(const std::string& name) {
    std::string ignored;
    return ReadWholeFile(dir_.File(name), ignored);
  }

  // The result codes the screen has received so far. A message sent behind
  // the posted ones returns only after they have all been handled.
  std::vector<MessageParam> ScreenResults() {
    MessageRegistry::Instance().SendMessage(screen_.handle(), kFlushMessage, 0, 0);
    std::vector<MessageParam> codes;
    for (const auto& message : screen_.messages(UM_REQUEST_DONE)) codes.push_back(message.wParam);
    return codes;
  }

  static constexpr std::uint32_t kFlushMessage = 1;

  TempDir dir_;
  LogScope log_{dir_.path()};
  Settings settings_;
  RecordingReporter reporter_;
  RecordingTarget screen_{"ScreenUnderTest"};
  std::vector<std::string> opened_;
};

}  // namespace orv::test
