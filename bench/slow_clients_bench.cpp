// Load program for orvantide-service: a good client's keep-alive (Noop)
// and push latency (notify to the line at its tunnel), first with the
// service idle, then while --slow connections from --addresses loopback
// addresses each trickle one byte of a request head every --byte-every-ms
// (and connect again when the service closes them).
//
//   bench_slow_clients --service PATH [--slow 1000] [--addresses 10]
//                      [--byte-every-ms 3000] [--samples 50] [--serve-arg ARG]...
//
// Everything runs on 127.0.0.1 and ends by itself.
#include <signal.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchClient.h"
#include "bench/BenchProcess.h"

namespace {

using orv::bench::AwaitLine;
using orv::bench::Call;
using orv::bench::Clock;
using orv::bench::Connect;
using orv::bench::DrainNow;
using orv::bench::MsSince;
using orv::bench::OpenTunnel;
using orv::bench::Percentile;
using orv::bench::Ports;
using orv::bench::Register;
using orv::bench::SendAll;
using orv::bench::Spawn;

struct Latencies {
  std::vector<double> keepAlive;
  std::vector<double> push;
  int failed = 0;
};

Latencies Measure(const std::string& binary, const std::string& data, const Ports& ports,
                  const std::string& session, int tunnel, int samples) {
  Latencies out;
  for (int i = 0; i < samples; ++i) {
    const auto start = Clock::now();
    orv::Response response;
    if (Call(ports.http, "Noop", {}, session, response) && response.result == 0) {
      out.keepAlive.push_back(MsSince(start, Clock::now()));
    } else {
      ++out.failed;
    }
    DrainNow(tunnel);
    const auto notifying = Clock::now();
    const pid_t notify = Spawn(binary, {"notify", "good", "MESSAGE", "--data", data}, nullptr);
    int status = 0;
    ::waitpid(notify, &status, 0);
    if (AwaitLine(tunnel, "MESSAGE", 10000)) {
      out.push.push_back(MsSince(notifying, Clock::now()));
    } else {
      ++out.failed;
    }
  }
  return out;
}

void Print(const char* label, const Latencies& l) {
  std::printf(
      "%-14s keep-alive median %7.2f ms p99 %7.2f ms | push median %7.2f ms p99 %7.2f ms"
      " | failed %d\n",
      label, Percentile(l.keepAlive, 0.5), Percentile(l.keepAlive, 0.99), Percentile(l.push, 0.5),
      Percentile(l.push, 0.99), l.failed);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"A good client beside slow clients of orvantide-service"};
  std::string binary;
  int slow = 1000;
  int addresses = 10;
  int byteEveryMs = 3000;
  int samples = 50;
  std::vector<std::string> serveArgs;
  app.add_option("--service", binary, "path of orvantide-service")->required();
  app.add_option("--slow", slow, "slow connections");
  app.add_option("--addresses", addresses, "loopback addresses they come from (127.0.0.2...)");
  app.add_option("--byte-every-ms", byteEveryMs, "each slow connection sends a byte this often");
  app.add_option("--samples", samples, "keep-alives and pushes timed in each phase");
  app.add_option("--serve-arg", serveArgs, "extra argument for serve (repeatable)");
  CLI11_PARSE(app, argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  orv::bench::RaiseDescriptorLimit();

  char pattern[] = "/tmp/bench-slow-XXXXXX";
  const std::string data = std::string(::mkdtemp(pattern)) + "/data";
  Ports ports;
  const pid_t serve = orv::bench::StartServe(binary, data, serveArgs, ports);
  if (serve < 0) return 1;
  const std::string session = Register(ports.http, "good");
  const int tunnel = session.empty() ? -1 : OpenTunnel(ports, session, false);
  if (tunnel < 0) {
    std::fprintf(stderr, "the good client could not register and open its tunnel\n");
    ::kill(serve, SIGKILL);
    return 1;
  }

  const Latencies idle = Measure(binary, data, ports, session, tunnel, samples);

  // The slow clients: one thread walks over all of them, a byte each per
  // interval; a connection the service closed connects again.
  const std::string head = "POST http://127.0.0.1/mxml.groovy HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  std::atomic<bool> stop{false};
  std::atomic<long> reconnects{0};
  std::atomic<int> open{0};
  std::thread trickle([&] {
    std::vector<int> fds(static_cast<std::size_t>(slow), -1);
    std::vector<std::size_t> sent(fds.size(), 0);
    std::vector<std::string> from;
    for (int a = 0; a < addresses; ++a) from.push_back("127.0.0." + std::to_string(a + 2));
    while (!stop) {
      const auto round = Clock::now();
      int alive = 0;
      for (std::size_t i = 0; i < fds.size() && !stop; ++i) {
        if (fds[i] >= 0 && !SendAll(fds[i], head.substr(sent[i] % head.size(), 1))) {
          ::close(fds[i]);
          fds[i] = -1;
        }
        if (fds[i] < 0) {
          fds[i] = Connect(ports.http, from[i % from.size()].c_str());
          sent[i] = 0;
          if (fds[i] >= 0) ++reconnects;
          if (fds[i] >= 0 && !SendAll(fds[i], head.substr(0, 1))) {
            ::close(fds[i]);
            fds[i] = -1;
          }
        }
        ++sent[i];
        alive += fds[i] >= 0 ? 1 : 0;
      }
      open = alive;
      const double left = byteEveryMs - MsSince(round, Clock::now());
      if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(left)));
    }
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  });
  // Two rounds, so that every slow connection holds a place.
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * byteEveryMs));
  const Latencies loaded = Measure(binary, data, ports, session, tunnel, samples);
  const int openDuring = open;
  stop = true;
  trickle.join();
  ::kill(serve, SIGTERM);
  int status = 0;
  ::waitpid(serve, &status, 0);

  std::printf(
      "slow connections: %d from %d addresses, a byte every %d ms; %d open at the end "
      "of a round, %ld connects in all\n",
      slow, addresses, byteEveryMs, openDuring, reconnects.load());
  Print("idle", idle);
  Print("under load", loaded);
  const double keepAliveRatio =
      Percentile(loaded.keepAlive, 0.5) / std::max(0.001, Percentile(idle.keepAlive, 0.5));
  const double pushRatio =
      Percentile(loaded.push, 0.5) / std::max(0.001, Percentile(idle.push, 0.5));
  std::printf("median under load / idle: keep-alive %.2fx, push %.2fx\n", keepAliveRatio,
              pushRatio);
  return 0;
}
