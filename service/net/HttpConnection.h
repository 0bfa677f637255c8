// One connection of the service port: reads one request within the limits
// and the memory budget, has it answered on a worker (MxmlEndpoint), writes
// the answer and closes (the client opens a new connection for every
// request). While it is read the request is unfinished: its head must be
// complete a fixed time after its first byte, its body must keep a minimum
// rate, and it gives way to a new connection when the places run out. The
// body's memory is taken from the budget as the bytes arrive, not for the
// length the head claims. Faults are logged once each and answered with an
// HTTP error where the peer can still read one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "service/net/HttpReadingConnection.h"
#include "service/net/MemoryBudget.h"
#include "service/net/MxmlEndpoint.h"
#include "service/net/UnfinishedRequests.h"

namespace orv::service {

class HttpConnection final : public HttpReadingConnection {
 public:
  // Starts serving `socket`; `received` holds bytes already read from it
  // (by the proxy port, which hands its POSTs over). Loop thread.
  static void Serve(EventLoop& loop, MxmlEndpoint& endpoint, Socket socket, std::string peer,
                    PortSlot slot, std::string received = std::string());

  HttpConnection(EventLoop& loop, MxmlEndpoint& endpoint, Socket socket, std::string peer,
                 PortSlot slot);

  void GiveWay() override;

 private:
  enum class Stage { kHead, kBody, kAnswering, kSending };
  // Which limit the current deadline is.
  enum class Due { kIdle, kHead, kRate, kRequest };

  void Begin(std::string received);
  void OnTime() override;
  void OnSent() override;
  void OnClosed() override;
  bool Take() override;
  void Fail(const HttpFailure& failure) override;
  // Holds budget for the body bytes there are and the next read; false
  // (refused with 503) when the budget has no more.
  bool HoldBody();
  void Refuse(std::size_t bytes);
  void Dispatch();
  void Send(const std::string& answer);
  void Finished();
  // The next deadline for the stage: the idle time before the first byte,
  // the head's time from its first byte, the body's rate, and never past
  // the time for the whole request.
  void OnBytes() override;
  HttpFailure TimedOut() const;

  MxmlEndpoint& endpoint_;
  HttpRequest request_;
  std::size_t length_ = 0;
  Stage stage_ = Stage::kHead;
  Due due_ = Due::kIdle;
  MemoryBudget::Hold hold_;
  const std::int64_t startMs_;
  std::int64_t firstByteMs_ = -1;
  std::int64_t bodyStartMs_ = 0;
  UnfinishedRequests::Place place_;
};

}  // namespace orv::service
