/*
 * Keeps one process-wide callback behind a mutex and runs it on request.
 */
#include "store/maildir/MaildirRenameHook.h"

#include <mutex>
#include <utility>

namespace orv {
namespace {

std::mutex& HookMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& Hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

}  // namespace

void SetMaildirRenameHook(std::function<void(const std::string& path)> hook) {
  std::lock_guard<std::mutex> guard(HookMutex());
  Hook() = std::move(hook);
}

void BeforeMaildirRename(const std::string& path) {
  // The hook is copied under the lock and called after it is released, so it may call
  // SetMaildirRenameHook itself without deadlocking.
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> guard(HookMutex());
    hook = Hook();
  }
  if (hook) hook(path);
}

}  // namespace orv
