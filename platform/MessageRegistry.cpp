/*
 * Maps handles to shared message targets and passes messages on to them. Sending and posting first
 * copy the target's pointer under the lock, then call it with the lock released. A handler can
 * therefore use the registry itself, and a target unregistered during the call lives until the
 * call ends.
 */
#include "platform/MessageRegistry.h"

namespace orv {

MessageRegistry& MessageRegistry::Instance() {
  static MessageRegistry registry;
  return registry;
}

WindowHandle MessageRegistry::Register(const std::string& className,
                                       std::shared_ptr<IMessageTarget> target) {
  std::lock_guard<std::mutex> guard(mutex_);
  const WindowHandle handle = next_++;
  entries_.emplace(handle, Entry{className, std::move(target)});
  return handle;
}

void MessageRegistry::Unregister(WindowHandle handle) {
  // Declared outside the locked block so that the last reference is dropped after the unlock; a
  // destructor that calls the registry would otherwise deadlock.
  std::shared_ptr<IMessageTarget> released;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = entries_.find(handle);
    if (it == entries_.end()) return;
    released = std::move(it->second.target);
    entries_.erase(it);
  }
  // The target may be destroyed here, outside the registry's lock.
}

WindowHandle MessageRegistry::FindWindow(const std::string& className) {
  std::lock_guard<std::mutex> guard(mutex_);
  WindowHandle found = 0;
  for (const auto& [handle, entry] : entries_) {
    // The map is unordered, but handles only grow, so the highest match is the newest: of 3 and 7,
    // 7 wins.
    if (entry.className == className && handle > found) found = handle;
  }
  return found;
}

std::shared_ptr<IMessageTarget> MessageRegistry::Lookup(WindowHandle handle) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = entries_.find(handle);
  return it == entries_.end() ? nullptr : it->second.target;
}

bool MessageRegistry::PostMessage(WindowHandle handle, std::uint32_t message, MessageParam wParam,
                                  MessageParam lParam) {
  auto target = Lookup(handle);
  if (!target) return false;
  target->Post(message, wParam, lParam);
  return true;
}

MessageParam MessageRegistry::SendMessage(WindowHandle handle, std::uint32_t message,
                                          MessageParam wParam, MessageParam lParam) {
  auto target = Lookup(handle);
  // A result of 0 may also come from the handler, so it does not prove that the handle is gone.
  return target ? target->Send(message, wParam, lParam) : 0;
}

bool MessageRegistry::IsWindow(WindowHandle handle) { return Lookup(handle) != nullptr; }

}  // namespace orv
