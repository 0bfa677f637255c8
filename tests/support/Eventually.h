// Waits in real time for something another thread does. Used after the test
// has moved the manual clock; the limit only guards against a hang.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace orv::test {

inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace orv::test
