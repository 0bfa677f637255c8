// Load program for orvantide-service: starts `serve` as a child process,
// opens N push tunnels against it (a share of them through the proxy port
// with CONNECT), and measures what the issue of thousands of tunnels asks:
// tunnels held, threads, resident memory, CPU seconds per hour while idle,
// and the time from `notify` to the keyword line at a tunnel.
//
//   bench_tunnels --service PATH --tunnels 1000 [--proxied 0.5] [--users 50]
//                 [--notifications 1000] [--idle-seconds 20] [--serve-arg ARG]...
//
// Everything runs on 127.0.0.1 and ends by itself.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchClient.h"
#include "bench/BenchProcess.h"

namespace {

using orv::bench::AwaitLine;
using orv::bench::Connect;
using orv::bench::CpuSeconds;
using orv::bench::DrainNow;
using orv::bench::MsSince;
using orv::bench::OpenTunnel;
using orv::bench::Percentile;
using orv::bench::Ports;
using orv::bench::ProcField;
using orv::bench::ReadUntil;
using orv::bench::SendAll;
using orv::bench::SessionCall;
using orv::bench::Spawn;

using Clock = std::chrono::steady_clock;

// A user made as the operator makes one (registrations from one address are
// throttled), logged in; its session id, empty on failure. A login that
// finds the hashing threads busy is tried again.
std::string AddAndLogIn(const std::string& binary, const std::string& data, int port,
                        const std::string& name) {
  const pid_t added =
      Spawn(binary, {"user", "add", name, "--password", "bench-pw", "--data", data}, nullptr);
  int status = 0;
  if (added < 0 || ::waitpid(added, &status, 0) != added || status != 0) return "";
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::string session;
    const int result =
        SessionCall(port, "Login", {{"username", name}, {"password", "bench-pw"}}, "", &session);
    if (result == 0) return session;
    if (result != 429) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Push-tunnel load program for orvantide-service"};
  std::string binary;
  int tunnels = 1000;
  double proxiedShare = 0.5;
  int users = 50;
  int notifications = 1000;
  int idleSeconds = 20;
  std::vector<std::string> serveArgs;
  bool keep = false;
  app.add_flag("--keep", keep, "keep the data directory (and its service.log)");
  app.add_option("--service", binary, "path of orvantide-service")->required();
  app.add_option("--tunnels", tunnels, "tunnels to open");
  app.add_option("--proxied", proxiedShare, "share of tunnels opened through the proxy port");
  app.add_option("--users", users, "users the tunnels belong to");
  app.add_option("--notifications", notifications, "notify commands to time");
  app.add_option("--idle-seconds", idleSeconds, "length of the idle CPU measurement");
  app.add_option("--serve-arg", serveArgs, "extra argument for serve (repeatable)");
  CLI11_PARSE(app, argc, argv);
  ::signal(SIGPIPE, SIG_IGN);

  orv::bench::RaiseDescriptorLimit();

  char pattern[] = "/tmp/bench-tunnels-XXXXXX";
  const std::string data = std::string(::mkdtemp(pattern)) + "/data";
  std::vector<std::string> args = {"--max-connections",
                                   std::to_string(std::min(100000, tunnels + 100))};
  args.insert(args.end(), serveArgs.begin(), serveArgs.end());
  Ports ports;
  const pid_t serve = orv::bench::StartServe(binary, data, args, ports);
  if (serve < 0) return 1;

  std::vector<std::string> sessions(static_cast<std::size_t>(users));
  {
    std::atomic<int> next{0};
    std::vector<std::thread> registering;
    for (int t = 0; t < 8; ++t) {
      registering.emplace_back([&] {
        for (int u; (u = next++) < users;) {
          sessions[static_cast<std::size_t>(u)] =
              AddAndLogIn(binary, data, ports.http, "bench_user" + std::to_string(u));
        }
      });
    }
    for (std::thread& thread : registering) thread.join();
  }
  if (std::any_of(sessions.begin(), sessions.end(),
                  [](const std::string& s) { return s.empty(); })) {
    std::fprintf(stderr, "registering the users failed\n");
    ::kill(serve, SIGKILL);
    return 1;
  }

  const auto opening = Clock::now();
  std::vector<int> fds;
  int proxied = 0;
  int failed = 0;
  for (int i = 0; i < tunnels; ++i) {
    const bool viaProxy = (i + 1) * proxiedShare >= proxied + 1;
    const int fd = OpenTunnel(ports, sessions[static_cast<std::size_t>(i % users)], viaProxy);
    if (fd < 0) {
      ++failed;
    } else if (viaProxy) {
      ++proxied;
    }
    fds.push_back(fd);
  }
  const double openMs = MsSince(opening, Clock::now());
  // The service opens the tunnels after their lines came (a session lookup
  // each); it is at rest once a second passes with almost no CPU used.
  const auto settling = Clock::now();
  for (double last = CpuSeconds(serve);;) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double now = CpuSeconds(serve);
    if (now - last < 0.02 || MsSince(settling, Clock::now()) > 60000) break;
    last = now;
  }
  const double settleMs = MsSince(settling, Clock::now());
  const std::string threads = ProcField(serve, "Threads");
  const std::string rss = ProcField(serve, "VmRSS");
  const double cpuBefore = CpuSeconds(serve);
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const double idleCpuPerHour = (CpuSeconds(serve) - cpuBefore) / idleSeconds * 3600.0;

  std::vector<double> fromStart;
  std::vector<double> afterExit;
  std::vector<double> command;
  int lost = 0;
  for (int k = 0; k < notifications && !fds.empty(); ++k) {
    const std::size_t t = (static_cast<std::size_t>(k) * 7919u) % fds.size();
    if (fds[t] < 0) continue;
    const std::string user = "bench_user" + std::to_string(t % static_cast<std::size_t>(users));
    DrainNow(fds[t]);
    const auto start = Clock::now();
    const pid_t notify = Spawn(binary, {"notify", user, "MESSAGE", "--data", data}, nullptr);
    int status = 0;
    ::waitpid(notify, &status, 0);
    const auto exited = Clock::now();
    if (!AwaitLine(fds[t], "MESSAGE", 3000)) {
      ++lost;
      continue;
    }
    const auto arrived = Clock::now();
    fromStart.push_back(MsSince(start, arrived));
    afterExit.push_back(MsSince(exited, arrived));
    command.push_back(MsSince(start, exited));
  }

  // Held: every tunnel that still gets its user's keyword.
  for (int u = 0; u < users; ++u) {
    for (std::size_t t = static_cast<std::size_t>(u); t < fds.size();
         t += static_cast<std::size_t>(users)) {
      if (fds[t] >= 0) DrainNow(fds[t]);
    }
  }
  for (int u = 0; u < users; ++u) {
    const pid_t notify = Spawn(
        binary, {"notify", "bench_user" + std::to_string(u), "ACCOUNT", "--data", data}, nullptr);
    int status = 0;
    ::waitpid(notify, &status, 0);
  }
  int held = 0;
  for (int fd : fds) {
    if (fd >= 0 && AwaitLine(fd, "ACCOUNT", held == 0 ? 10000 : 2000)) ++held;
  }

  const auto stopping = Clock::now();
  ::kill(serve, SIGTERM);
  int status = 0;
  ::waitpid(serve, &status, 0);
  const double stopMs = MsSince(stopping, Clock::now());
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }

  std::printf("tunnels %d (proxied %d, not opened %d), opened in %.0f ms, at rest %.0f ms later\n",
              tunnels, proxied, failed, openMs, settleMs);
  std::printf("held %d\nthreads %s\nrss %s\nidle cpu %.1f s/h\n", held, threads.c_str(),
              rss.c_str(), idleCpuPerHour);
  std::printf(
      "notify->line from the command's start: median %.1f ms, p99 %.1f ms (%zu lines, %d lost)\n",
      Percentile(fromStart, 0.5), Percentile(fromStart, 0.99), fromStart.size(), lost);
  std::printf("notify->line after the command returned: median %.1f ms, p99 %.1f ms\n",
              Percentile(afterExit, 0.5), Percentile(afterExit, 0.99));
  std::printf("notify command: median %.1f ms\nstop after SIGTERM %.0f ms (exit %d)\n",
              Percentile(command, 0.5), stopMs, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  if (keep) {
    std::printf("data kept in %s\n", data.c_str());
  } else {
    std::error_code ignored;
    std::filesystem::remove_all(data.substr(0, data.rfind('/')), ignored);
  }
  return 0;
}
