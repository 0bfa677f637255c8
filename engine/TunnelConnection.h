// The push tunnel's own TCP connection, apart from the session's socket.
// The tunnel thread opens, reads, writes and closes it; any other thread may
// end it with Shutdown (the watchdog) or Cancel (stop), which wakes a
// blocked connect, read or write at once.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/ResultCodes.h"

namespace orv {

class TunnelConnection {
 public:
  // ReadLine results.
  static constexpr int kLineRead = 0;
  static constexpr int kLineEnded = -2;    // the connection ended or failed
  static constexpr int kLineTooLong = -4;  // `maximum` bytes without a line feed

  TunnelConnection() = default;
  ~TunnelConnection();
  TunnelConnection(const TunnelConnection&) = delete;
  TunnelConnection& operator=(const TunnelConnection&) = delete;

  // Tunnel thread. Connects to a dotted IPv4 address; closes a connection
  // that is still open first. 0 on success (the connection is valid);
  // E_SOCKET_CONN when no socket can be made, the connection is refused or
  // cut short by Shutdown, or after Cancel.
  Result Open(const std::string& address, int port);
  // Tunnel thread. Closes the socket; the connection is no longer valid.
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

  // Tunnel thread. Reads one byte: 1 on success, 0 when the peer closed the
  // connection, -1 on failure. Either end leaves the connection invalid.
  int ReadByte(char& byte);
  // Reads up to `maximum` bytes until a line feed; the line feed and a
  // carriage return before it are not kept. Returns kLineRead, kLineEnded
  // or kLineTooLong.
  int ReadLine(std::string& line, std::size_t maximum);
  // Sends all of `text`. 0, or E_SOCKET_SEND (the connection is invalid).
  Result Write(std::string_view text);

 private:
  bool StartConnect(int fd, const sockaddr_in& target);
  bool WaitConnected(int fd);
  void Fail(int error);

  std::mutex mutex_;
  int fd_ = -1;  // changed only by the tunnel thread, under mutex_
  bool valid_ = false;
  bool shut_ = false;  // Shutdown reached the socket that fd_ holds
  bool cancelled_ = false;
  int lastError_ = 0;
};

}  // namespace orv
