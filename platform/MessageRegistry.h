// Window messages without windows: a registry of message targets reached by
// opaque handles. A target decides on which thread it handles its messages;
// PostMessage never blocks, SendMessage waits for the handler's result. A
// message to a handle that is no longer registered is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orv {

using WindowHandle = std::uintptr_t;  // 0 = no window
using MessageParam = std::intptr_t;   // wParam and lParam

class IMessageTarget {
 public:
  virtual ~IMessageTarget() = default;
  // Queues the message for the target's own thread; must not block.
  virtual void Post(std::uint32_t message, MessageParam wParam, MessageParam lParam) = 0;
  // Handles the message on the target's own thread and returns the
  // handler's result; called from the target's thread it runs at once.
  // Returns 0 when the target can no longer handle messages.
  virtual MessageParam Send(std::uint32_t message, MessageParam wParam, MessageParam lParam) = 0;
};

class MessageRegistry {
 public:
  static MessageRegistry& Instance();

  MessageRegistry() = default;
  MessageRegistry(const MessageRegistry&) = delete;
  MessageRegistry& operator=(const MessageRegistry&) = delete;

  // Registers a target under a class name and returns its new handle (never 0,
  // never reused).
  WindowHandle Register(const std::string& className, std::shared_ptr<IMessageTarget> target);
  // Forgets the handle; later messages to it are dropped. Unknown handles are ignored.
  void Unregister(WindowHandle handle);
  // The most recently registered live handle of that class, or 0.
  WindowHandle FindWindow(const std::string& className);
  // Returns false when the handle is not registered (the message is dropped).
  bool PostMessage(WindowHandle handle, std::uint32_t message, MessageParam wParam,
                   MessageParam lParam);
  // Returns the handler's result, or 0 when the handle is not registered.
  MessageParam SendMessage(WindowHandle handle, std::uint32_t message, MessageParam wParam,
                           MessageParam lParam);
  bool IsWindow(WindowHandle handle);

 private:
  struct Entry {
    std::string className;
    std::shared_ptr<IMessageTarget> target;
  };
  std::shared_ptr<IMessageTarget> Lookup(WindowHandle handle);

  std::mutex mutex_;
  WindowHandle next_ = 1;
  std::unordered_map<WindowHandle, Entry> entries_;
};

}  // namespace orv
