// Hands queued notices to the tunnel server and removes expired sessions
// (whose tunnels then get "ERROR"). It reads the queue every poll interval,
// and at once when this process notified something.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ResultCodes.h"
#include "service/ServiceContext.h"
#include "service/TunnelServer.h"

namespace orv::service {

class NoticePump {
 public:
  NoticePump(ServiceContext& context, TunnelServer& tunnel);
  ~NoticePump();
  NoticePump(const NoticePump&) = delete;
  NoticePump& operator=(const NoticePump&) = delete;

  Result Start(std::string& error);
  // Ends and joins the thread.
  void Stop();
  // Makes the thread read the queue now. Any thread.
  void Wake();

 private:
  void Loop();
  bool WaitForWork();
  void PumpOnce();
  void PurgeSessions();

  ServiceContext& context_;
  TunnelServer& tunnel_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  bool woken_ = false;
  std::thread thread_;
};

}  // namespace orv::service
