// One HTTP exchange per request with the service: serialise the container,
// make sure of the bearer, connect, POST the header and the body in
// 1024-byte pieces, collect the response up to its Content-Length, parse it
// and hand it to the engine. Also owns the push tunnel and keeps the traffic
// counters of the statistics.
//
// Threads: Send and OnConnected run on the sending thread, OnSent, OnData
// and most OnError calls on the socket's I/O thread, Cancel on the user-
// interface thread. The session lock guards the state, the buffers and the
// counters; it is never held while the engine is called or while a thread
// is joined.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/CEMutex.h"
#include "config/Settings.h"
#include "transport/ISession.h"
#include "transport/ISessionDataObserver.h"
#include "transport/ITunnel.h"
#include "transport/ResponseAssembler.h"
#include "transport/SessionOptions.h"
#include "transport/Socket.h"
#include "transport/StreamBuffer.h"
#include "transport/TrafficMeter.h"

namespace orv {

class SyncSession final : public ISession, public ISessionDataObserver {
 public:
  // `settings` must outlive the session; `tunnel` may be null (no push).
  SyncSession(Settings& settings, SessionOptions options, std::unique_ptr<ITunnel> tunnel);
  ~SyncSession() override;
  SyncSession(const SyncSession&) = delete;
  SyncSession& operator=(const SyncSession&) = delete;

  // Ends a running exchange without reporting it, waits for the I/O thread,
  // stops the tunnel and hangs up the bearer. Call it without holding a lock
  // that the engine's OnResponse or OnSessionError takes.
  void Disconnect() override;
  // 0 once the request is serialised (the exchange's outcome then arrives at
  // the observer); the serialiser's code when it could not be, in which case
  // nothing is reported. E_FAIL before Initialize and for a cancelled run.
  Result Send(Request& request, std::uint64_t run) override;
  void StartTunnel(ITunnelReceiver& receiver) override;
  void StopTunnel() override;
  // Abandons the exchange of `run`; nothing of it is reported afterwards. A
  // run not sent yet is refused when it comes. E_CANCEL_REFUSED when the
  // run's response is complete and being handed over. Waits for the I/O
  // thread without holding the session lock.
  Result Cancel(std::uint64_t run) override;
  Result Initialize(IEngineObserver& observer) override;
  void Close() override;

  void OnData(const std::uint8_t* bytes, int count) override;
  void OnSent() override;
  void OnError(Result code) override;
  void OnConnected() override;

 private:
  enum State { kConnected = 0, kSending = 1, kAwaiting = 2, kIdle = 3, kComplete = 4 };

  // What Send copies from the settings record.
  struct Target {
    std::string host;
    int port = 0;
    int connectType = 0;
    std::string sessionId;
  };

  Target ReadTarget();
  bool Cancelled(std::uint64_t run);
  void Connect(const Target& target);
  int NextPiece(std::uint8_t* piece);
  void Abandon();
  void DropExchange();
  void DeliverResponse(std::unique_ptr<StreamBuffer> body, Result failure, std::int32_t operation);

  Settings& settings_;
  const SessionOptions options_;
  std::unique_ptr<ITunnel> tunnel_;
  TrafficMeter traffic_;
  IEngineObserver* observer_ = nullptr;
  std::unique_ptr<Socket> socket_;

  CEMutex lock_;  // guards everything below
  int state_ = kIdle;
  bool closed_ = false;             // Close was called: every Send is refused
  std::uint64_t run_ = 0;           // the run of the last exchange begun
  std::uint64_t cancelledRun_ = 0;  // the latest run cancelled before its Send
  std::int32_t operation_ = 0;
  std::string header_;
  std::size_t headerSent_ = 0;
  std::unique_ptr<StreamBuffer> body_;
  int lastPiece_ = 0;
  ResponseAssembler assembler_;
};

}  // namespace orv
