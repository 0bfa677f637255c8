// Load program for orvantide-service: how much parallel password guessing
// slows a well-behaved client. Starts `serve` as a child, gives it a good
// user with an open push tunnel and a victim, and times the good user's
// keep-alive (Noop) and push (from `notify` to the line at the tunnel),
// first idle, then while `--guessers` threads send wrong logins without a
// pause: by default all from 127.0.0.1 against the victim, with --spread
// each from an address of its own (127.0.1.x) and with a name of its own,
// which only the hashing threads' bound holds back.
//
//   bench_guessing --service PATH [--guessers 200] [--samples 200] [--pushes 50] [--spread]
//
// Everything runs on 127.0.0.1 and ends by itself.
#include <signal.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchClient.h"
#include "bench/BenchProcess.h"

namespace {

using namespace orv::bench;
using Clock = std::chrono::steady_clock;

constexpr char kGood[] = "good_user1";
constexpr char kGoodPassword[] = "good-pass1";
constexpr char kVictim[] = "victim_01";

bool RunToEnd(const std::string& binary, const std::vector<std::string>& args) {
  const pid_t pid = Spawn(binary, args, nullptr);
  int status = 0;
  return pid >= 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

struct Figures {
  std::vector<double> keepAlive;
  std::vector<double> push;
};

Figures Measure(const std::string& binary, const std::string& data, int port, int tunnel,
                const std::string& session, int samples, int pushes) {
  Figures figures;
  for (int i = 0; i < samples; ++i) {
    const auto start = Clock::now();
    if (SessionCall(port, "Noop", {}, session) != 0) std::fprintf(stderr, "a keep-alive failed\n");
    figures.keepAlive.push_back(MsSince(start, Clock::now()));
  }
  for (int i = 0; i < pushes; ++i) {
    const auto start = Clock::now();
    if (!RunToEnd(binary, {"notify", kGood, "MESSAGE", "--data", data}) ||
        !AwaitLine(tunnel, "MESSAGE", 30000)) {
      std::fprintf(stderr, "a push did not arrive\n");
    }
    figures.push.push_back(MsSince(start, Clock::now()));
  }
  return figures;
}

void Print(const char* label, const Figures& f) {
  std::printf(
      "%-28s keep-alive median %8.2f ms  p99 %8.2f ms   push median %8.2f ms  p99 %8.2f ms\n",
      label, Percentile(f.keepAlive, 0.5), Percentile(f.keepAlive, 0.99), Percentile(f.push, 0.5),
      Percentile(f.push, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Password-guessing load program for orvantide-service"};
  std::string binary;
  int guessers = 200;
  int samples = 200;
  int pushes = 50;
  bool spread = false;
  app.add_option("--service", binary, "path of orvantide-service")->required();
  app.add_option("--guessers", guessers, "threads sending wrong logins");
  app.add_option("--samples", samples, "keep-alives timed in each phase");
  app.add_option("--pushes", pushes, "pushes timed in each phase");
  app.add_flag("--spread", spread, "each guesser from an address and with a name of its own");
  CLI11_PARSE(app, argc, argv);
  ::signal(SIGPIPE, SIG_IGN);

  char pattern[] = "/tmp/bench-guessing-XXXXXX";
  const std::string data = std::string(::mkdtemp(pattern)) + "/data";
  if (!RunToEnd(binary, {"user", "add", kGood, "--password", kGoodPassword, "--data", data}) ||
      !RunToEnd(binary, {"user", "add", kVictim, "--password", "victim-pw1", "--data", data})) {
    std::fprintf(stderr, "cannot add the users\n");
    return 1;
  }
  Ports ports;
  const pid_t serve =
      StartServe(binary, data, {"--max-connections", "4000", "--max-per-peer", "4000"}, ports);
  if (serve < 0) return 1;
  const int http = ports.http;
  const int tunnelPort = ports.tunnel;
  std::string session;
  if (SessionCall(http, "Login", {{"username", kGood}, {"password", kGoodPassword}}, "",
                  &session) != 0) {
    std::fprintf(stderr, "the good user cannot log in\n");
    ::kill(serve, SIGKILL);
    return 1;
  }
  const int tunnel = Connect(tunnelPort);
  SendAll(tunnel, "GET /tunnel.groovy?sessionid=" + session + "\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the tunnel opens

  const Figures idle = Measure(binary, data, http, tunnel, session, samples, pushes);

  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::map<int, long> answers;
  std::vector<std::thread> threads;
  for (int g = 0; g < guessers; ++g) {
    threads.emplace_back([&, g] {
      const std::string from = "127.0.1." + std::to_string(1 + g % 250);
      const std::string name = spread ? "guess_" + std::to_string(1000 + g) : kVictim;
      std::map<int, long> mine;
      for (long n = 0; !stop; ++n) {
        ++mine[SessionCall(http, "Login",
                           {{"username", name}, {"password", "guess" + std::to_string(n)}}, "",
                           nullptr, spread ? from.c_str() : nullptr)];
      }
      std::lock_guard<std::mutex> guard(mutex);
      for (const auto& [code, count] : mine) answers[code] += count;
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto began = Clock::now();
  const Figures loaded = Measure(binary, data, http, tunnel, session, samples, pushes);
  const double seconds = MsSince(began, Clock::now()) / 1000;
  stop = true;
  for (std::thread& thread : threads) thread.join();

  std::printf(
      "%d guessers, %s\n", guessers,
      spread ? "each from its own address with its own name" : "from 127.0.0.1 against one user");
  Print("idle", idle);
  Print("under the guessing", loaded);
  std::printf("ratios (under / idle, medians): keep-alive %.2f, push %.2f\n",
              Percentile(loaded.keepAlive, 0.5) / Percentile(idle.keepAlive, 0.5),
              Percentile(loaded.push, 0.5) / Percentile(idle.push, 0.5));
  long total = 0;
  for (const auto& [code, count] : answers) total += count;
  std::printf("wrong logins answered: %ld (about %.0f per second while measured)", total,
              static_cast<double>(total) / (seconds + 1));
  for (const auto& [code, count] : answers) std::printf(", %ld with %d", count, code);
  std::printf("\n");
  ::close(tunnel);
  ::kill(serve, SIGTERM);
  int status = 0;
  ::waitpid(serve, &status, 0);
  return 0;
}
