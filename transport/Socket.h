// The TCP connection of the client's requests, over POSIX sockets. One I/O
// thread per exchange sends the pieces the session hands over and receives
// the answer in pieces of up to 1024 bytes; every event goes to the observer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/ResultCodes.h"
#include "transport/ISessionDataObserver.h"
#include "transport/ISocket.h"
#include "transport/TcpConnection.h"

namespace orv {

class Socket final : public ISocket {
 public:
  // Resolves a host name to a dotted IPv4 text; 0 or E_FAIL.
  using Resolver = std::function<Result(const std::string& host, int port, std::string& address)>;

  // A receive gives up after kMaxEmptyWaits waits of `waitMs` without data
  // (E_RECV_TIMEOUT), and at once with the same code when the peer closes
  // before the answer is complete; connecting and sending are bounded the
  // same way as a receive.
  static constexpr int kMaxEmptyWaits = TcpConnection::kMaxWaits;
  static constexpr int kPieceSize = 1024;

  // `observer` must outlive the socket. The socket must not be destroyed on
  // its own I/O thread.
  explicit Socket(ISessionDataObserver& observer, int waitMs = 1000, Resolver resolver = nullptr);
  ~Socket() override;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  void Connect(const std::string& host, int port) override;
  void Close() override;
  void Shutdown() override;
  void Refuse() override;
  void SetQuietClose() override { quietClose_ = true; }
  void StartReceiving() override { receiving_ = true; }
  void StopReceiving() override { receiving_ = false; }
  void Send(const void* data, int length) override;
  void StopSending() override;

 private:
  std::shared_ptr<TcpConnection> TryConnect(const std::string& address, int port, bool& noSocket);
  [[nodiscard]] bool TargetAddress(const std::string& host, int port, bool refresh,
                                   std::string& address);
  bool Refused();
  void IoThreadMain();
  [[nodiscard]] bool SendPieces(TcpConnection& connection);
  void ReceivePieces(TcpConnection& connection);
  // `detail`, when given, is logged after `logLine` to say more.
  void Fail(TcpConnection& connection, Result code, const char* logLine,
            const char* detail = nullptr);
  void Report(Result code, const char* logLine, const char* detail = nullptr);

  ISessionDataObserver& observer_;
  const int waitMs_;
  const Resolver resolver_;

  std::mutex mutex_;  // guards everything below that is not atomic
  std::shared_ptr<TcpConnection> current_;
  std::string cachedAddress_;
  std::uint8_t sendBuffer_[kPieceSize] = {};
  int sendLength_ = 0;
  std::thread ioThread_;
  bool ioRunning_ = false;
  bool refused_ = false;  // Refuse was called: no connection any more

  std::atomic<bool> sending_{false};  // a piece waits in sendBuffer_
  std::atomic<bool> receiving_{false};
  std::atomic<bool> quietClose_{false};
};

}  // namespace orv
