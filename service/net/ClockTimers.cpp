#include "service/net/ClockTimers.h"

#include <boost/asio/post.hpp>
#include <vector>

#include "platform/Clock.h"

namespace orv::service {

ClockTimers::ClockTimers(boost::asio::io_context& loop) : loop_(loop) {}

ClockTimers::~ClockTimers() { Stop(); }

Result ClockTimers::Start(std::string& error) {
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::exception&) {
    error = "cannot start the timer thread";
    return E_FAIL;
  }
  return S_OK;
}

void ClockTimers::Stop() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> guard(mutex_);
  entries_.clear();
}

ClockTimers::Key ClockTimers::Schedule(std::int64_t deadlineMs, std::function<void()> due) {
  Key key;
  bool first = false;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    key = Key{deadlineMs, nextId_++};
    first = entries_.empty() || key < entries_.begin()->first;
    entries_.emplace(key, std::move(due));
    if (first) earlier_ = true;
  }
  if (first) changed_.notify_all();
  return key;
}

void ClockTimers::Cancel(const Key& key) {
  if (key.id == 0) return;
  std::lock_guard<std::mutex> guard(mutex_);
  entries_.erase(key);
}

void ClockTimers::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (entries_.empty()) {
      changed_.wait(lock, [this] { return stopping_ || !entries_.empty(); });
      continue;
    }
    const std::int64_t first = entries_.begin()->first.deadlineMs;
    earlier_ = false;
    if (Clock().SteadyMs() < first) {
      Clock().WaitUntil(changed_, lock, first, [this] { return stopping_ || earlier_; });
      continue;
    }
    const std::int64_t now = Clock().SteadyMs();
    std::vector<std::function<void()>> due;
    while (!entries_.empty() && entries_.begin()->first.deadlineMs <= now) {
      due.push_back(std::move(entries_.begin()->second));
      entries_.erase(entries_.begin());
    }
    lock.unlock();
    for (std::function<void()>& work : due) boost::asio::post(loop_, std::move(work));
    lock.lock();
  }
}

}  // namespace orv::service
