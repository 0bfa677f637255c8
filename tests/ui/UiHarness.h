// The real main window over the scripted application, with manual timers
// and helpers that drive it as a user would.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/ui/ManualUiTimers.h"
#include "tests/ui/ScriptedApplication.h"
#include "ui/OrvantideUI.h"
#include "ui/Prompts.h"

namespace orv::test {

// A registered, active user "alice_01" with the password "secret#1".
void MakeRegistered(SettingsData& s, bool autoLogin);

class UiHarness {
 public:
  // `prepare` may change the settings before the window exists.
  explicit UiHarness(const std::function<void(SettingsData&)>& prepare = nullptr);
  // The window over another application face (not owned).
  explicit UiHarness(IApplication& application);
  ~UiHarness();
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  // Starts the window (with or without a command line) and lets start-up run.
  void Start(bool hasCommandLine = false);
  // Lets everything run that is under way: the dispatcher's queue and the
  // user-interface thread's posted events, until both are quiet.
  void Settle();
  // Posts a message to the main window as another thread would, and settles.
  void Post(std::uint32_t message, MessageParam wParam = 0, MessageParam lParam = 0);
  // Runs a menu command and settles.
  void Command(int command);
  // Moves the user-interface timers on, and settles.
  void Advance(std::int64_t ms);

  // The message box on top, or null.
  PromptBox* Box();
  QString BoxText();
  // Presses "确定" (true) or "取消" on the box on top, and settles.
  void Answer(bool ok = true, bool settle = true);
  int BoxCount();

  template <class S>
  S* Top() {
    return dynamic_cast<S*>(window->TopScreen());
  }
  // The screen in front: the top screen, or a step open over it.
  Screen* Front();
  template <class S>
  S* Front() {
    return dynamic_cast<S*>(Front());
  }
  // Presses a command on the screen in front, and settles.
  void Press(int command);
  // Reports `code` to the screen in front as its event would, and settles.
  void Report(Result code);
  // Whether the box on top tells `expected` (a different text is logged);
  // closes the box.
  bool Told(const QString& expected);
  // Types into a field of the screen in front, found by object name.
  void Type(const char* field, const QString& text);

  Settings::Locked Lock() { return application_->GetSettings().Lock(); }
  std::string File(const std::string& name) { return application_->GetProgramDirectory() + name; }

  ScriptedApplication app;
  ManualUiTimers timers;
  RecordingSms sms;
  std::vector<std::string> opened;  // files the help opened
  bool exited = false;
  std::unique_ptr<OrvantideUI> window;

 private:
  void Build();

  IApplication* application_ = &app;
};

}  // namespace orv::test
