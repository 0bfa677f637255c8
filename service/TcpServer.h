// Accepts connections on one port and serves each on a thread of its own
// (ConnectionPool), at most `maxConnections` at a time. A connection beyond
// the limit is answered with `busyAnswer` (if any), closed, and logged.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/ResultCodes.h"
#include "service/ConnectionPool.h"
#include "service/Endpoint.h"
#include "service/ServiceLog.h"
#include "service/StopSignal.h"
#include "service/UniqueFd.h"

namespace orv::service {

class TcpServer {
 public:
  using Handler = std::function<void(UniqueFd connection, const std::string& peer)>;

  // `name` prefixes the log lines ("http", "proxy"). `stop` ends the accept
  // loop and must end every handler's waits.
  TcpServer(ServiceLog& log, std::string name, std::size_t maxConnections, std::string busyAnswer,
            const StopSignal& stop);
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // Binds `where` and starts accepting; `bound` receives the address.
  Result Start(const Endpoint& where, Handler handler, Endpoint& bound, std::string& error);
  // Joins the accept thread and every connection thread. Call after the
  // stop signal has been raised.
  void Join();

 private:
  void AcceptLoop();
  void AcceptWaiting();
  void Refuse(UniqueFd connection, const std::string& peer);
  void BackOff();

  ServiceLog& log_;
  const std::string name_;
  const std::string busyAnswer_;
  const StopSignal& stop_;
  ConnectionPool pool_;
  UniqueFd listener_;
  Handler handler_;
  std::thread thread_;
};

}  // namespace orv::service
