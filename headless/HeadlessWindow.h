// The main window of a client without a display. Registered under the main
// window's class, it answers what the engine's threads ask the main window
// with what is safe when nobody can be asked: no upgrade is opened, mail
// goes out through the default account. Every other message is handed to
// the program.
//
// Threads: messages are handled on the window's own thread; `say` and
// `notice` are called there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/IApplication.h"
#include "platform/MessageRegistry.h"
#include "platform/ThreadMessageTarget.h"

namespace orv {

class HeadlessWindow {
 public:
  // One line for the user (no line end).
  using Say = std::function<void(const std::string& line)>;
  // UM_LOGIN_RESULT, UM_RESET, UM_LOW_BATTERY and UM_REQUEST_DONE, with
  // their wParam.
  using Notice = std::function<void(std::uint32_t message, MessageParam wParam)>;

  // `app` is borrowed and outlives the window.
  HeadlessWindow(IApplication& app, Say say, Notice notice);
  // Unregisters; a sender still waiting gets 0.
  ~HeadlessWindow();
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  WindowHandle handle() const { return handle_; }

 private:
  MessageParam Handle(std::uint32_t message, MessageParam wParam, MessageParam lParam);
  void ChooseSendAccount(MessageParam lParam);
  void DeclineUpgrade(std::uint32_t message, MessageParam lParam);

  IApplication& app_;
  Say say_;
  Notice notice_;
  std::shared_ptr<ThreadMessageTarget> target_;
  WindowHandle handle_ = 0;
};

}  // namespace orv
