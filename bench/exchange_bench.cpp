// Runs request/response exchanges of SyncSession against a small loopback
// service in the same process and prints exchanges per second and the peak
// resident memory:  bench_exchange [COUNT] (default 1000).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "base/ReadAll.h"
#include "platform/LogSink.h"
#include "transport/Container.h"
#include "transport/SyncSession.h"

namespace {

// Builds the complete HTTP answer once. serialiseRequest serves here to pack a response document.
// A failure ends the process, as the service has nothing to send without it.
std::string Answer() {
  orv::Request answer;
  answer.document.Parse(
      "<mxml><response operation=\"list\" errorcode=\"0\"><email id=\"1\" subject=\"hello\"/>"
      "</response></mxml>");
  std::unique_ptr<orv::StreamBuffer> body;
  if (orv::serialiseRequest(answer, body) != orv::S_OK) {
    std::fprintf(stderr, "the answer could not be built\n");
    std::exit(1);
  }
  const std::string container = orv::ReadAll(*body);
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(container.size()) + "\r\n\r\n" +
         container;
}

// Accepts connections one after another: reads the request, answers,
// waits for the client to close.
class LoopbackService {
 public:
  // Port 0 lets the kernel choose a free port, which getsockname then reports. The thread starts
  // last, once the socket and port are set.
  LoopbackService() : answer_(Answer()) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof(where));
    ::listen(fd_, 16);
    socklen_t size = sizeof(where);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&where), &size);
    port_ = ntohs(where.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackService() {
    // The flag must be set before the shutdown: that wakes the blocked accept4 on Linux, and Run
    // then sees the flag and ends. The descriptor is closed only after the join, so the thread
    // never uses a closed one. The join also waits for a client still being served to close its
    // connection.
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  int port() const { return port_; }

 private:
  void Serve(int peer) {
    std::string request;
    char piece[4096];
    // npos keeps the loop reading until the head is complete and the real total is known.
    std::size_t needed = std::string::npos;
    while (request.size() < needed) {
      const ssize_t got = ::recv(peer, piece, sizeof(piece), 0);
      if (got <= 0) return;
      request.append(piece, static_cast<std::size_t>(got));
      const std::size_t blank = request.find("\r\n\r\n");
      const std::size_t length = request.find("Content-Length: ");
      if (blank != std::string::npos && length != std::string::npos) {
        // The total is head, blank line and body: with the blank line at 100 and a Content-Length
        // of 250, needed is 100 + 4 + 250 = 354. The 16 skips "Content-Length: ", and stoul stops
        // at the line end.
        needed = blank + 4 + std::stoul(request.substr(length + 16));
      }
    }
    ::send(peer, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    // Reads until the client closes, so the service is not the first to end the connection.
    while (::recv(peer, piece, sizeof(piece), 0) > 0) {
    }
  }
  void Run() {
    while (!stopping_) {
      const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      // A failed accept goes back to the loop condition, which is how the destructor's shutdown
      // ends the thread.
      if (peer < 0) continue;
      Serve(peer);
      ::close(peer);
    }
  }

  const std::string answer_;
  int fd_ = -1;
  int port_ = 0;
  // Written by the destroying thread and read by the service thread, hence atomic.
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Turns the session's callbacks into something the sending loop can wait for. An error and a
// response both count as one finished exchange, so Await returns either way.
class CountingEngine final : public orv::IEngineObserver {
 public:
  void OnRequestSent() override {}
  void OnSessionError(orv::Result) override { Done(false); }
  void OnResponse(orv::Response& response) override { Done(response.result == orv::S_OK); }
  // Waits for the outcome of the exchange in flight.
  void Await() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Comparing two counters means an outcome that arrives before Await is not lost: with
    // finished_ 1 and awaited_ 0 it returns at once.
    changed_.wait(lock, [&] { return finished_ > awaited_; });
    ++awaited_;
  }
  int failures() const { return failures_; }

 private:
  void Done(bool ok) {
    {
      // Both counters change under one lock, so a failure is already counted when Await returns
      // for it.
      std::lock_guard<std::mutex> guard(mutex_);
      ++finished_;
      if (!ok) ++failures_;
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  int finished_ = 0;
  int awaited_ = 0;
  int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int count = 1000;
  CLI::App app("Request/response exchanges of SyncSession over loopback");
  app.add_option("count", count, "how many exchanges")->check(CLI::Range(1, 1000000000));
  CLI11_PARSE(app, argc, argv);
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  LoopbackService service;
  orv::Settings settings;
  {
    auto s = settings.Lock();
    s->user.server = "127.0.0.1";
    s->user.port = service.port();
    s->sessionId = "BENCH";
  }
  // Declared before the session, so it is destroyed after it and outlives the session that reports
  // to it.
  CountingEngine engine;
  orv::SyncSession session(settings, orv::SessionOptions{}, nullptr);
  if (session.Initialize(engine) != orv::S_OK) {
    std::fprintf(stderr, "the session could not start\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    orv::Request request;
    request.operation = 3;
    request.document.Parse(
        "<mxml><request operation=\"list\" type=\"1\" folder=\"inbox\"/></mxml>");
    if (session.Send(request, static_cast<std::uint64_t>(i) + 1) != orv::S_OK) {
      std::fprintf(stderr, "request %d could not be sent\n", i);
      return 1;
    }
    // Only one exchange is in flight at a time, so the printed rate reflects sequential round
    // trips, not parallel load.
    engine.Await();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Linux gives ru_maxrss in kilobytes. The peak covers the whole process, the loopback service
  // included.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("exchanges: %d  failures: %d  time: %.3f s  exchanges/s: %.0f  peak RSS: %ld KB\n",
              count, engine.failures(), seconds, count / seconds, usage.ru_maxrss);
  return engine.failures() == 0 ? 0 : 1;
}
