// One connection of the service port: reads one request within the limits
// and the memory budget, has it answered on a worker (MxmlEndpoint), writes
// the answer and closes (the client opens a new connection for every
// request). Faults are logged once each and answered with an HTTP error
// where the peer can still read one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "service/net/HttpReadingConnection.h"
#include "service/net/MemoryBudget.h"
#include "service/net/MxmlEndpoint.h"

namespace orv::service {

class HttpConnection final : public HttpReadingConnection {
 public:
  // Starts serving `socket`; `received` holds bytes already read from it
  // (by the proxy port, which hands its POSTs over). Loop thread.
  static void Serve(EventLoop& loop, MxmlEndpoint& endpoint, Socket socket, std::string peer,
                    PortSlot slot, std::string received = std::string());

  HttpConnection(EventLoop& loop, MxmlEndpoint& endpoint, Socket socket, std::string peer,
                 PortSlot slot);

 private:
  enum class Stage { kHead, kBody, kAnswering, kSending };

  void Begin(std::string received);
  void OnTime() override;
  void OnSent() override;
  bool Take() override;
  void Fail(const HttpFailure& failure) override;
  void Refuse(std::size_t bytes);
  void Dispatch();
  void Send(const std::string& answer);
  // The idle time from now, but never past the time for the whole request.
  void RestartIdleTime() override;

  MxmlEndpoint& endpoint_;
  HttpRequest request_;
  std::size_t length_ = 0;
  Stage stage_ = Stage::kHead;
  MemoryBudget::Hold hold_;
  const std::int64_t requestDeadline_;
};

}  // namespace orv::service
