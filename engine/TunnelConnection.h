// The push tunnel's own TCP connection, apart from the session's socket but
// built on the same TcpConnection. The tunnel thread opens, reads, writes
// and closes it; any other thread may end it with Shutdown (the watchdog)
// or Cancel (stop), which wakes a blocked connect, read or write at once.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ResultCodes.h"
#include "transport/TcpConnection.h"

namespace orv {

class TunnelConnection {
 public:
  // ReadLine results.
  static constexpr int kLineRead = 0;
  static constexpr int kLineEnded = -2;    // the connection ended or failed
  static constexpr int kLineTooLong = -4;  // `maximum` bytes without a line feed

  // A connect and a send give up after TcpConnection::kMaxWaits waits of
  // this length. A read waits without a time-out: the service's lines, the
  // peer's close or a Shutdown end it, so an idle tunnel never wakes.
  static constexpr int kWaitMs = 1000;
  // Bytes taken from the socket by one receive.
  static constexpr std::size_t kReadBlock = 512;

  TunnelConnection() = default;
  ~TunnelConnection() { Close(); }
  TunnelConnection(const TunnelConnection&) = delete;
  TunnelConnection& operator=(const TunnelConnection&) = delete;

  // Tunnel thread. Connects to a dotted IPv4 address; closes a connection
  // that is still open first. 0 on success (the connection is valid);
  // E_SOCKET_CONN when no socket can be made, the connection is refused,
  // does not come about in time or is cut short by Shutdown, or after
  // Cancel.
  Result Open(const std::string& address, int port);
  // Tunnel thread. Lets go of the connection; it is no longer valid.
  void Close();
  // Any thread. Ends the open connection: a blocked call returns at once
  // and every later call fails until the tunnel thread opens it again.
  // Returns whether there was a connection to end.
  bool Shutdown();
  // Any thread. Shutdown, and refuse every later Open.
  void Cancel();
  bool Valid();
  // The errno of the last failure.
  int LastError();

  // Tunnel thread. Reads one byte, from what the last receive brought or
  // from a new receive of up to kReadBlock bytes: 1 on success, 0 when the
  // peer closed the connection, -1 on failure. Either end leaves the
  // connection invalid.
  int ReadByte(char& byte);
  // Reads up to `maximum` bytes until a line feed; the line feed and a
  // carriage return before it are not kept. Returns kLineRead, kLineEnded
  // or kLineTooLong.
  int ReadLine(std::string& line, std::size_t maximum);
  // Sends all of `text`. 0, or E_SOCKET_SEND (the connection is invalid).
  Result Write(std::string_view text);

 private:
  // The open connection (null when none), for a call of the tunnel thread.
  std::shared_ptr<TcpConnection> Current();
  void Fail(int error);
  // Waits for the next block and receives it: 1, or ReadByte's 0 or -1.
  int Refill(TcpConnection& connection);

  std::mutex mutex_;
  std::shared_ptr<TcpConnection> current_;  // replaced only by the tunnel thread
  bool valid_ = false;
  bool cancelled_ = false;
  int lastError_ = 0;
  // Received and not yet read; the tunnel thread's alone.
  char block_[kReadBlock] = {};
  std::size_t blockStart_ = 0;
  std::size_t blockEnd_ = 0;
};

}  // namespace orv
