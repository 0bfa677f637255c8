// One connection to a mail server on the service's event loop: plain TCP,
// implicit TLS or TLS started later (STARTTLS, STLS), line and counted
// reads within limits, and an answer time after which a read fails.
// Certificates are checked against the gateway's TLS context and the
// server's host name. All calls and callbacks run on the loop thread; the
// link stays alive while an operation of it is pending.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/gateway/GatewayLoop.h"

namespace orv::service {

class MailLink : public std::enable_shared_from_this<MailLink> {
 public:
  // `ok` false: `text` says what failed (never the data sent).
  using Done = std::function<void(bool ok, std::string text)>;

  static constexpr std::size_t kMaxLine = 4 << 20;
  static constexpr std::size_t kMaxCounted = 48 << 20;

  MailLink(IGatewayLoop& loop, boost::asio::ssl::context& tls, std::int64_t answerMs);
  MailLink(const MailLink&) = delete;
  MailLink& operator=(const MailLink&) = delete;

  // Resolves and connects; with `implicitTls` the TLS handshake follows.
  void Connect(const std::string& host, int port, bool implicitTls, Done done);
  // The TLS handshake on a plain connection.
  void StartTls(Done done);
  bool Secure() const { return secure_; }
  const std::string& Host() const { return host_; }
  // Writes all of `bytes`; `text` is empty on success.
  void Send(std::string bytes, Done done);
  // One line without its CR LF.
  void ReadLine(Done done);
  // Exactly `count` bytes.
  void ReadCounted(std::size_t count, Done done);
  // The time the next reads may wait for their answer.
  void SetAnswerTime(std::int64_t ms) { answerMs_ = ms; }
  // Closes the socket; pending operations fail. Idempotent.
  void Close();

 private:
  using Stream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket>;

  void Handshake(Done done);
  void Fill(std::function<bool()> ready, Done done, std::function<std::string()> take);
  void Arm();
  void Disarm();

  IGatewayLoop& loop_;
  boost::asio::ip::tcp::resolver resolver_;
  Stream stream_;
  std::string host_;
  std::string inbox_;
  std::int64_t answerMs_;
  GatewayTimer timer_;
  std::uint64_t generation_ = 0;
  bool secure_ = false;
  bool closed_ = false;
};

// Whether `host` is a loopback name or address (localhost, 127.x, ::1).
bool IsLoopbackHost(const std::string& host);

}  // namespace orv::service
