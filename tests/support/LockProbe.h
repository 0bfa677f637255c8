// Whether another thread can take a lock while something is being done: a
// probe for the tests that show a file is written after a lock was
// released. It plays the file writer of the settings (a function that
// replaces a file whole) and writes nothing.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ResultCodes.h"

namespace orv::test {

class LockProbe {
 public:
  using FileWriter =
      std::function<Result(const std::string& path, std::string_view text, mode_t mode)>;

  // `takeLock` takes the lock and releases it again.
  explicit LockProbe(std::function<void()> takeLock) : takeLock_(std::move(takeLock)) {}
  // Joins the probing threads; each took the lock once it was free.
  ~LockProbe() {
    for (auto& thread : threads_) thread.join();
  }
  LockProbe(const LockProbe&) = delete;
  LockProbe& operator=(const LockProbe&) = delete;

  // A writer that records, for each file, whether another thread could
  // take the lock (within a second) while it was "written". Uninstall it,
  // or let it go with what it was installed in, before the probe goes.
  FileWriter Writer() {
    return [this](const std::string& path, std::string_view text, mode_t) {
      const std::string name = path.substr(path.rfind('/') + 1);
      const bool free = LockIsFree();
      std::lock_guard<std::mutex> guard(mutex_);
      (free ? writtenFree_ : writtenHeld_).push_back(name);
      return text.empty() ? E_FAIL : S_OK;
    };
  }

  // The files written while the lock was free, and while it was held.
  std::vector<std::string> writtenFree() {
    std::lock_guard<std::mutex> guard(mutex_);
    return writtenFree_;
  }
  std::vector<std::string> writtenHeld() {
    std::lock_guard<std::mutex> guard(mutex_);
    return writtenHeld_;
  }

 private:
  bool LockIsFree() {
    auto taken = std::make_shared<std::promise<void>>();
    std::future<void> done = taken->get_future();
    {
      std::lock_guard<std::mutex> guard(mutex_);
      threads_.emplace_back([this, taken] {
        takeLock_();
        taken->set_value();
      });
    }
    return done.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  }

  std::function<void()> takeLock_;
  std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::vector<std::string> writtenFree_;
  std::vector<std::string> writtenHeld_;
};

}  // namespace orv::test
