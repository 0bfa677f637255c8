#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "base/Log.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/TempDir.h"
#include "tests/unit/transport/TransportTestSupport.h"
#include "transport/Socket.h"

namespace orv {
namespace {

using test::Eventually;
using test::PeerConnection;
using test::ScriptedServer;

// Plays the session: after each piece has gone it switches to receiving, and
// it records what the socket reports.
class Observer final : public ISessionDataObserver {
 public:
  void OnData(const std::uint8_t* bytes, int count) override {
    std::lock_guard<std::mutex> guard(mutex_);
    data_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    ++pieces_;
    // With no expected count the observer goes on receiving until the socket reports an error or
    // is closed. StopReceiving is called with mutex_ held, so it must not lead back into a method
    // here that takes the lock.
    if (expected_ > 0 && data_.size() >= expected_) socket->StopReceiving();
  }
  void OnSent() override {
    // Counted before the hook runs, so onSent already sees 1 for the first piece.
    ++sent_;
    // The hook replaces the switch to receiving, which lets a test stay in the sending state.
    if (onSent) {
      onSent();
      return;
    }
    socket->StopSending();
    socket->StartReceiving();
  }
  void OnError(Result code) override {
    std::lock_guard<std::mutex> guard(mutex_);
    errors_.push_back(code);
  }
  void OnConnected() override { ++connected_; }

  std::string data() {
    std::lock_guard<std::mutex> guard(mutex_);
    return data_;
  }
  std::vector<Result> errors() {
    std::lock_guard<std::mutex> guard(mutex_);
    return errors_;
  }
  void ExpectBytes(std::size_t count) {
    std::lock_guard<std::mutex> guard(mutex_);
    expected_ = count;
  }
  int connected() const { return connected_; }
  int sent() const { return sent_; }

  // Not owned. Make sets it, and it must be set before the first piece is sent, as OnSent uses it
  // unchecked.
  Socket* socket = nullptr;
  // Read without a lock, so set it before the exchange starts.
  std::function<void()> onSent;

 private:
  std::mutex mutex_;
  std::string data_;
  std::size_t expected_ = 0;
  int pieces_ = 0;
  std::vector<Result> errors_;
  std::atomic<int> connected_{0};
  std::atomic<int> sent_{0};
};

// A resolver that counts its calls and answers with `address`.
struct CountingResolver {
  std::atomic<int> calls{0};
  std::mutex mutex;
  std::string address = "127.0.0.1";
  Socket::Resolver get() {
    // The function holds a pointer to this object, so the resolver has to outlive the socket that
    // uses it. Failed lookups are counted too; an empty address makes the lookup fail and leaves
    // out untouched.
    return [this](const std::string&, int, std::string& out) {
      ++calls;
      std::lock_guard<std::mutex> guard(mutex);
      if (address.empty()) return E_FAIL;
      out = address;
      return S_OK;
    };
  }
  void Set(const std::string& text) {
    std::lock_guard<std::mutex> guard(mutex);
    address = text;
  }
};

// Reads a four-byte request, answers, waits for the client to close.
ScriptedServer::Script AnswerFourBytes(std::string answer) {
  return [answer](PeerConnection& peer) {
    if (peer.ReadBytes(4).size() != 4) return;
    peer.Write(answer);
    peer.StallUntilClosed();
  };
}

// A loopback port on which nothing listens.
int ClosedPort() {
  // Listening once gives a real port number; stopping the server leaves it without a listener.
  ScriptedServer server([](PeerConnection&) {});
  const int port = server.port();
  server.Stop();
  return port;
}

class SocketTest : public ::testing::Test {
 protected:
  std::unique_ptr<Socket> Make(int waitMs, Socket::Resolver resolver = nullptr) {
    auto socket = std::make_unique<Socket>(observer_, waitMs, std::move(resolver));
    // The observer follows the socket made last. The test holds that socket in a local variable,
    // so it is gone before observer_ is destroyed.
    observer_.socket = socket.get();
    return socket;
  }
  std::string Log() { return test::LogOf(dir_.path()); }

  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  Observer observer_;
};

TEST_F(SocketTest, DottedHostConnectsWithoutResolving) {
  ScriptedServer server(AnswerFourBytes("pong"));
  CountingResolver resolver;
  auto socket = Make(1000, resolver.get());
  // Without this the observer would keep receiving after the answer, and the wait could end in an
  // error.
  observer_.ExpectBytes(4);
  socket->Connect("127.0.0.1", server.port());
  EXPECT_EQ(observer_.connected(), 1);
  socket->Send("ping", 4);
  ASSERT_TRUE(Eventually([&] { return observer_.data() == "pong"; }));
  EXPECT_EQ(resolver.calls, 0);
  socket->Close();
  EXPECT_TRUE(observer_.errors().empty());
}

TEST_F(SocketTest, NameIsResolvedOnceAndAgainAfterAFailedConnection) {
  // The empty script closes each connection as soon as it is accepted, which is enough for a test
  // that only counts connects and lookups.
  ScriptedServer first([](PeerConnection&) {}, "127.0.0.1");
  CountingResolver resolver;
  auto socket = Make(1000, resolver.get());
  socket->Connect("service.test", first.port());
  socket->Connect("service.test", first.port());
  EXPECT_EQ(observer_.connected(), 2);
  EXPECT_EQ(resolver.calls, 1);
  // The service moves: the kept address refuses, a fresh lookup finds it.
  const int port = first.port();
  first.Stop();
  // The port stays the same, so the address alone decides whether the connection succeeds.
  ScriptedServer moved([](PeerConnection&) {}, "127.0.0.2", port);
  resolver.Set("127.0.0.2");
  socket->Connect("service.test", port);
  EXPECT_EQ(observer_.connected(), 3);
  // One extra lookup, and below no error: the refused attempt on the old address is retried
  // without telling the observer. The connect after that uses the new address without a lookup.
  EXPECT_EQ(resolver.calls, 2);
  socket->Connect("service.test", port);
  EXPECT_EQ(resolver.calls, 2);
  EXPECT_TRUE(observer_.errors().empty());
}

TEST_F(SocketTest, RefusedConnectionIsReportedOnTheConnectingThread) {
  auto socket = Make(1000);
  socket->Connect("127.0.0.1", ClosedPort());
  // Checked without waiting, because the error must have arrived by the time Connect returns.
  EXPECT_EQ(observer_.errors(), std::vector<Result>{E_SOCKET_CONN});
  EXPECT_EQ(observer_.connected(), 0);
  EXPECT_NE(Log().find("E_SOCKET_CONN\r\n"), std::string::npos);
  EXPECT_NE(Log().find("向session报告错误"), std::string::npos);
}

TEST_F(SocketTest, UnresolvableNameIsAConnectionFailure) {
  CountingResolver resolver;
  resolver.Set("");
  auto socket = Make(1000, resolver.get());
  socket->Connect("nowhere.test", 80);
  // A failed lookup gives the observer the same code as a refused connection.
  EXPECT_EQ(observer_.errors(), std::vector<Result>{E_SOCKET_CONN});
  EXPECT_NE(Log().find("session E_SOCKET_CONN"), std::string::npos);
}

TEST_F(SocketTest, SendWhileNotConnectedIsIgnored) {
  auto socket = Make(1000);
  socket->Send("x", 1);
  socket->Close();
  EXPECT_EQ(observer_.sent(), 0);
  EXPECT_TRUE(observer_.errors().empty());
}

TEST_F(SocketTest, AServiceThatStallsEndsInReceiveTimeout) {
  ScriptedServer server([](PeerConnection& peer) {
    peer.ReadBytes(4);
    peer.Write("part");
    peer.StallUntilClosed();
  });
  // Keeps the test short, as the whole time-out is kMaxEmptyWaits times this value.
  constexpr int kWaitMs = 2;
  auto socket = Make(kWaitMs);
  socket->Connect("127.0.0.1", server.port());
  // Taken before the send, so the measured time covers all the waits.
  const auto start = std::chrono::steady_clock::now();
  socket->Send("ping", 4);
  ASSERT_TRUE(Eventually([&] { return !observer_.errors().empty(); }));
  // Not before 179 empty waits have passed.
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(Socket::kMaxEmptyWaits * kWaitMs));
  EXPECT_EQ(observer_.errors(), std::vector<Result>{E_RECV_TIMEOUT});
  // Bytes that came before the stall have still been delivered.
  EXPECT_EQ(observer_.data(), "part");
  EXPECT_NE(Log().find("E_RECV_TIMEOUT"), std::string::npos);
}

// A closed connection ends the exchange at its first empty receive, with
// the code of an answer that stopped short; the socket does not go on
// through the 179 waits of the time-out.
TEST_F(SocketTest, AServiceThatClosesEarlyEndsAtOnce) {
  ScriptedServer server([](PeerConnection& peer) {
    peer.ReadBytes(4);
    peer.Write("half");
  });
  auto socket = Make(1000);
  socket->Connect("127.0.0.1", server.port());
  socket->Send("ping", 4);
  ASSERT_TRUE(Eventually([&] { return !observer_.errors().empty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(observer_.errors(), std::vector<Result>{E_RECV_TIMEOUT});
  EXPECT_EQ(observer_.data(), "half");
  const std::string log = Log();
  // The code's own line, then the clearer one.
  const std::size_t code = log.find(": E_RECV_TIMEOUT");
  ASSERT_NE(code, std::string::npos) << log;
  EXPECT_NE(log.find("服务器已关闭连接，应答不完整", code), std::string::npos) << log;
}

TEST_F(SocketTest, QuietCloseDuringReceiveIsNotReportedAndCloseReturns) {
  ScriptedServer server([](PeerConnection& peer) { peer.StallUntilClosed(); });
  auto socket = Make(60000);  // a wait that only the shutdown can end
  socket->Connect("127.0.0.1", server.port());
  socket->Send("ping", 4);
  // The first piece has gone and the observer is switching to receiving, where the silent service
  // would hold the socket for up to a minute.
  ASSERT_TRUE(Eventually([&] { return observer_.sent() == 1; }));
  // Has to come before Close, so that the receive ended by the shutdown is not reported as an
  // error.
  socket->SetQuietClose();
  std::atomic<bool> closed{false};
  // Runs on its own thread so that a Close which hangs shows as a failed expectation.
  std::thread closer([&] {
    socket->Close();
    closed = true;
  });
  EXPECT_TRUE(Eventually([&] { return closed.load(); }));
  closer.join();
  EXPECT_TRUE(observer_.errors().empty());
}

TEST_F(SocketTest, AResetConnectionFailsTheSend) {
  ScriptedServer server([](PeerConnection& peer) {
    peer.ReadBytes(4);
    peer.Reset();
  });
  auto socket = Make(1000);
  // Takes the place of the switch to receiving, so the reset has to show up in a send and not in a
  // receive.
  observer_.onSent = [&] {
    // After the first piece, wait until the service has reset the connection.
    if (observer_.sent() == 1) {
      EXPECT_TRUE(Eventually([&] { return server.closed() == 1; }));
    }
    socket->Send("more", 4);  // keep sending until the reset shows
  };
  socket->Connect("127.0.0.1", server.port());
  socket->Send("ping", 4);
  ASSERT_TRUE(Eventually([&] { return !observer_.errors().empty(); }));
  EXPECT_EQ(observer_.errors(), std::vector<Result>{E_SOCKET_SEND});
  EXPECT_NE(Log().find("E_SOCKET_SEND"), std::string::npos);
}

// The next exchange on the same socket starts from the I/O thread itself,
// as when the engine sends its next request from inside a response.
TEST_F(SocketTest, ANewExchangeStartedOnTheIoThreadIsCarriedByIt) {
  ScriptedServer server(AnswerFourBytes("abcd"));
  std::atomic<int> exchanges{0};
  class Chain final : public ISessionDataObserver {
   public:
    Chain(Socket*& socket, int port, std::atomic<int>& done)
        : socket_(socket), port_(port), done_(done) {}
    void OnData(const std::uint8_t*, int) override {
      // Any piece counts as the answer. The socket is closed and connected again inside its own
      // callback, so Close must not wait here for the thread it is running on.
      socket_->StopReceiving();
      socket_->Close();
      // The ping from the test is the first exchange. The counts 1 and 2 each start another, and 3
      // ends the chain, which gives the three connections expected below.
      if (++done_ < 3) {
        socket_->Connect("127.0.0.1", port_);
        socket_->Send("next", 4);
      }
    }
    void OnSent() override {
      socket_->StopSending();
      socket_->StartReceiving();
    }
    void OnError(Result) override { errors++; }
    void OnConnected() override {}
    std::atomic<int> errors{0};

   private:
    Socket*& socket_;
    int port_;
    std::atomic<int>& done_;
  };
  // The socket needs its observer at construction and the observer needs the socket, so Chain
  // keeps a reference to this pointer, which is filled in before Connect.
  Socket* raw = nullptr;
  Chain chain(raw, server.port(), exchanges);
  Socket chained(chain, 1000);
  raw = &chained;
  chained.Connect("127.0.0.1", server.port());
  chained.Send("ping", 4);
  ASSERT_TRUE(Eventually([&] { return exchanges == 3; }));
  chained.Close();
  EXPECT_EQ(chain.errors, 0);
  EXPECT_EQ(server.connections(), 3);
}

}  // namespace
}  // namespace orv
