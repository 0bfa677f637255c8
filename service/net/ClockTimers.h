// Deadlines on the process clock (platform/Clock.h) for the event loop. One
// thread waits on the clock for the earliest deadline and posts what is due
// to the loop, so a test's ManualClock drives every time-out of the service
// and the running service wakes only when something is due.
#pragma once

#include <boost/asio/io_context.hpp>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/ResultCodes.h"

namespace orv::service {

class ClockTimers {
 public:
  // Identifies one scheduled deadline; id 0 is none.
  struct Key {
    std::int64_t deadlineMs = 0;
    std::uint64_t id = 0;
    bool operator<(const Key& other) const {
      return deadlineMs != other.deadlineMs ? deadlineMs < other.deadlineMs : id < other.id;
    }
  };

  explicit ClockTimers(boost::asio::io_context& loop);
  ~ClockTimers();
  ClockTimers(const ClockTimers&) = delete;
  ClockTimers& operator=(const ClockTimers&) = delete;

  Result Start(std::string& error);
  // Ends and joins the thread; what is still scheduled is dropped.
  void Stop();

  // Posts `due` to the loop once Clock().SteadyMs() has reached
  // `deadlineMs`. Any thread.
  Key Schedule(std::int64_t deadlineMs, std::function<void()> due);
  // Drops a deadline that has not been posted yet; a key already posted or
  // unknown is ignored, so `due` must check that it is still wanted.
  void Cancel(const Key& key);

 private:
  void Loop();

  boost::asio::io_context& loop_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, std::function<void()>> entries_;
  std::uint64_t nextId_ = 1;
  bool earlier_ = false;  // an entry before the one waited for came in
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orv::service
