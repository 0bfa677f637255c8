// One connection of the push-tunnel port, driven by TunnelServer's thread
// (and only by it). First it waits, for at most the handshake time, for
// the request line; a line that names a live session opens the tunnel, any
// other closes the connection. An open tunnel gets keyword lines and, after
// each quiet keep-alive interval, an empty line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "service/ServiceContext.h"
#include "service/UniqueFd.h"

namespace orv::service {

class TunnelPeer {
 public:
  TunnelPeer(UniqueFd connection, std::string peer, std::int64_t handshakeDeadlineMs);
  TunnelPeer(const TunnelPeer&) = delete;
  TunnelPeer& operator=(const TunnelPeer&) = delete;

  int Fd() const { return connection_.Get(); }
  bool Open() const { return open_; }
  bool Closed() const { return !connection_.Valid(); }
  bool WantsWrite() const { return !out_.empty(); }
  const std::string& User() const { return user_; }
  const std::string& Digest() const { return digest_; }
  // When OnTime must run next: the end of the handshake or the next keep-alive.
  std::int64_t Deadline() const { return deadlineMs_; }

  void OnReadable(ServiceContext& context);
  void OnWritable(ServiceLog& log);
  void OnTime(std::int64_t nowMs, ServiceContext& context);
  // Queues `line` and a line feed; the keep-alive interval starts again.
  void SendLine(std::string_view line, ServiceContext& context);
  // Queues `line` and closes once it has been written.
  void EndWith(std::string_view line, ServiceContext& context);

 private:
  void TakeRequestLine(ServiceContext& context);
  void OpenFor(const std::string& sessionId, ServiceContext& context);
  void Close(ServiceLog& log, const std::string& why);

  UniqueFd connection_;
  const std::string peer_;
  bool open_ = false;
  bool closeWhenSent_ = false;
  std::string in_;
  std::string out_;
  std::string user_;
  std::string digest_;
  std::int64_t deadlineMs_;
};

}  // namespace orv::service
