#include "service/gateway/MailLink.h"

#include <openssl/ssl.h>

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/write.hpp>

#include "platform/Clock.h"

namespace orv::service {
namespace asio = boost::asio;

MailLink::MailLink(IGatewayLoop& loop, asio::ssl::context& tls, std::int64_t answerMs)
    : loop_(loop), resolver_(loop.io()), stream_(loop.io(), tls), answerMs_(answerMs) {}

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

void MailLink::Arm() {
  Disarm();
  const std::uint64_t generation = ++generation_;
  std::weak_ptr<MailLink> weak = weak_from_this();
  timer_ = loop_.At(Clock().SteadyMs() + answerMs_, [weak, generation] {
    const std::shared_ptr<MailLink> self = weak.lock();
    if (self && self->generation_ == generation) self->Close();
  });
}

void MailLink::Disarm() {
  if (timer_.id != 0) loop_.Cancel(timer_);
  timer_ = GatewayTimer{};
  ++generation_;
}

void MailLink::Connect(const std::string& host, int port, bool implicitTls, Done done) {
  host_ = host;
  Arm();
  auto self = shared_from_this();
  resolver_.async_resolve(
      host, std::to_string(port),
      [self, implicitTls, done = std::move(done)](
          const boost::system::error_code& failed,
          const asio::ip::tcp::resolver::results_type& found) mutable {
        if (failed || self->closed_) {
          self->Disarm();
          return done(false, "cannot resolve " + self->host_);
        }
        asio::async_connect(
            self->stream_.next_layer(), found,
            [self, implicitTls, done = std::move(done)](const boost::system::error_code& refused,
                                                        const asio::ip::tcp::endpoint&) mutable {
              self->Disarm();
              if (refused || self->closed_) {
                return done(false, "cannot connect to " + self->host_);
              }
              if (!implicitTls) return done(true, std::string());
              self->Handshake(std::move(done));
            });
      });
}

void MailLink::StartTls(Done done) { Handshake(std::move(done)); }

void MailLink::Handshake(Done done) {
  // The name the certificate must carry, also sent for servers that hold
  // several (SNI).
  ::SSL_set_tlsext_host_name(stream_.native_handle(), host_.c_str());
  stream_.set_verify_mode(asio::ssl::verify_peer);
  stream_.set_verify_callback(asio::ssl::host_name_verification(host_));
  Arm();
  auto self = shared_from_this();
  stream_.async_handshake(
      asio::ssl::stream_base::client,
      [self, done = std::move(done)](const boost::system::error_code& failed) {
        self->Disarm();
        if (failed || self->closed_) {
          return done(false, "TLS with " + self->host_ + " failed: " + failed.message());
        }
        self->secure_ = true;
        done(true, std::string());
      });
}

void MailLink::Send(std::string bytes, Done done) {
  auto self = shared_from_this();
  auto data = std::make_shared<std::string>(std::move(bytes));
  auto written = [self, data, done = std::move(done)](const boost::system::error_code& failed,
                                                      std::size_t) {
    if (failed || self->closed_) return done(false, "cannot write to " + self->host_);
    done(true, std::string());
  };
  if (secure_) {
    asio::async_write(stream_, asio::buffer(*data), std::move(written));
  } else {
    asio::async_write(stream_.next_layer(), asio::buffer(*data), std::move(written));
  }
}

void MailLink::ReadLine(Done done) {
  auto self = shared_from_this();
  Fill([self] { return self->inbox_.find('\n') != std::string::npos; }, std::move(done),
       [self] {
         const std::size_t end = self->inbox_.find('\n');
         std::string line = self->inbox_.substr(0, end);
         self->inbox_.erase(0, end + 1);
         if (!line.empty() && line.back() == '\r') line.pop_back();
         return line;
       });
}

void MailLink::ReadCounted(std::size_t count, Done done) {
  if (count > kMaxCounted) {
    return asio::post(loop_.io(), [done = std::move(done)] { done(false, "literal too large"); });
  }
  auto self = shared_from_this();
  Fill([self, count] { return self->inbox_.size() >= count; }, std::move(done),
       [self, count] {
         std::string bytes = self->inbox_.substr(0, count);
         self->inbox_.erase(0, count);
         return bytes;
       });
}

// Reads until `ready`, then hands `take()` to `done` (always through the
// loop, so that long answers do not nest calls).
void MailLink::Fill(std::function<bool()> ready, Done done, std::function<std::string()> take) {
  if (ready()) {
    return asio::post(loop_.io(),
                      [done = std::move(done), take = std::move(take)] { done(true, take()); });
  }
  if (closed_) {
    return asio::post(loop_.io(), [this, done = std::move(done), self = shared_from_this()] {
      done(false, "connection to " + host_ + " closed");
    });
  }
  if (inbox_.size() > kMaxLine + kMaxCounted) {
    return asio::post(loop_.io(), [done = std::move(done)] { done(false, "answer too long"); });
  }
  Arm();
  auto self = shared_from_this();
  auto buffer = std::make_shared<std::array<char, 16384>>();
  auto got = [self, buffer, ready = std::move(ready), done = std::move(done),
              take = std::move(take)](const boost::system::error_code& failed,
                                      std::size_t count) mutable {
    self->Disarm();
    if (failed || self->closed_) {
      return done(false, "connection to " + self->host_ + " ended");
    }
    self->inbox_.append(buffer->data(), count);
    self->Fill(std::move(ready), std::move(done), std::move(take));
  };
  if (secure_) {
    stream_.async_read_some(asio::buffer(*buffer), std::move(got));
  } else {
    stream_.next_layer().async_read_some(asio::buffer(*buffer), std::move(got));
  }
}

void MailLink::Close() {
  if (closed_) return;
  closed_ = true;
  Disarm();
  resolver_.cancel();
  boost::system::error_code ignored;
  stream_.next_layer().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.next_layer().close(ignored);
}

}  // namespace orv::service
