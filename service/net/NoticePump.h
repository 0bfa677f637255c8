// Hands queued notices to the tunnels whenever something was notified (a
// wake-up from this process or through the wake-up socket; there is no
// polling), and removes expired sessions every purge interval, whose
// tunnels then get "ERROR", as do those of sessions ended by a new password
// or a disabled user (queued with the notices). The database work runs on a worker; one read of
// the queue at a time, another right after it when a wake-up came meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/net/ClockTimers.h"
#include "service/net/EventLoop.h"
#include "service/net/TunnelServer.h"
#include "service/store/NoticeStore.h"

namespace orv::service {

class NoticePump {
 public:
  NoticePump(EventLoop& loop, TunnelServer& tunnel) : loop_(loop), tunnel_(tunnel) {}
  NoticePump(const NoticePump&) = delete;
  NoticePump& operator=(const NoticePump&) = delete;

  // Starts the purge interval. Loop thread.
  void Start();
  // Makes the queue be read now. Any thread.
  void Wake();

 private:
  struct Taken {
    bool ok = false;
    std::vector<Notice> notices;
    std::vector<std::string> ended;  // digests of sessions ended meanwhile
  };
  struct Purged {
    bool ok = false;
    std::vector<std::string> digests;
  };

  void Pump();
  void Delivered(Taken taken);
  void SchedulePurge(std::int64_t fromMs);
  void Purge();

  EventLoop& loop_;
  TunnelServer& tunnel_;
  bool busy_ = false;   // a read of the queue runs
  bool again_ = false;  // and another was asked for meanwhile
};

}  // namespace orv::service
