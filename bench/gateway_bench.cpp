// Load program for the service's mailbox collection (serve --collect):
//  1. a real Dovecot on loopback: the time from an IMAP APPEND of a mail to
//     the "MESSAGE" line at the user's push tunnel (median, 99th
//     percentile over --mails mails);
//  2. --accounts IMAP accounts idling against a small IMAP stub
//     (imap_idle_stub.py beside this file): the service's threads, resident
//     memory and CPU seconds per hour over --idle-seconds at rest.
//
//   bench/gateway_bench.sh [BUILD_DIR] [--mails 50] [--accounts 1000] [--idle-seconds 20]
//
// The script starts the Dovecot of scripts/demo-gateway.sh (user bob,
// password bob-secret, a test CA) and runs this program with its ports:
//   bench_gateway --service PATH --imap PORT --imaps PORT --ca-file FILE ...
// Everything runs on 127.0.0.1 and ends by itself.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <thread>

#include "bench/BenchClient.h"
#include "bench/BenchProcess.h"

namespace {

using orv::bench::AwaitLine;
using orv::bench::Clock;
using orv::bench::Connect;
using orv::bench::CpuSeconds;
using orv::bench::FreeLoopbackPort;
using orv::bench::MsSince;
using orv::bench::OpenTunnel;
using orv::bench::ParseListening;
using orv::bench::Percentile;
using orv::bench::Ports;
using orv::bench::ProcField;
using orv::bench::ReadUntil;
using orv::bench::Register;
using orv::bench::SendAll;
using orv::bench::Spawn;

constexpr const char* kUser = "bob";
constexpr const char* kPassword = "bob-secret";

// A message as a mail server hands it on.
std::string Message(const std::string& subject) {
  return "From: carol@example.org\r\nTo: bob@mail.test\r\nSubject: " + subject +
         "\r\nDate: Sat, 2 Jan 2027 10:00:00 +0000\r\n\r\nHello.\r\n";
}

// A fresh directory below /tmp (left there, with the service's log).
std::string FreshDir(const char* name) {
  std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
  return std::string(::mkdtemp(pattern.data())) + "/";
}

struct Dovecot {
  int imap = 0;   // STARTTLS offered: the appending connection
  int imaps = 0;  // TLS from the start: the account's
  std::string caFile;
};

// Runs one command of the service (a password, when given, on stdin).
bool Command(const std::string& binary, const std::vector<std::string>& args,
             const std::string& input = "") {
  int in[2];
  if (::pipe(in) != 0) return false;
  const pid_t pid = Spawn(binary, args, nullptr, in[0]);
  ::close(in[0]);
  const bool written = input.empty() || ::write(in[1], input.data(), input.size()) >= 0;
  ::close(in[1]);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && written && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

struct Serve {
  pid_t pid = -1;
  Ports ports;
};

Serve StartServe(const std::string& binary, const std::string& data,
                 const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"serve",       "--data",   data,          "--listen",
                                   "127.0.0.1:0", "--tunnel", "127.0.0.1:0", "--proxy",
                                   "127.0.0.1:0", "--quiet",  "--collect"};
  args.insert(args.end(), extra.begin(), extra.end());
  int out = -1;
  Serve serve;
  serve.pid = Spawn(binary, args, &out);
  const std::string line = ReadUntil(out, "\n", 10000);
  if (serve.pid < 0 || !ParseListening(line, serve.ports)) {
    std::fprintf(stderr, "serve did not start: %s\n", line.c_str());
    serve.pid = -1;
  }
  return serve;
}

void StopServe(const Serve& serve) {
  if (serve.pid <= 0) return;
  ::kill(serve.pid, SIGTERM);
  int status = 0;
  ::waitpid(serve.pid, &status, 0);
}

// An IMAP connection that appends mail, logged in as the test user.
class Appender {
 public:
  explicit Appender(int port) : fd_(Connect(port)) {
    ReadUntil(fd_, "\r\n", 5000);
    SendAll(fd_, std::string("a LOGIN ") + kUser + " " + kPassword + "\r\n");
    ok_ = ReadUntil(fd_, "a OK", 5000).find("a OK") != std::string::npos;
  }
  ~Appender() { ::close(fd_); }
  bool Ok() const { return ok_; }
  // Appends `message`; `sent` is the moment its last byte went out.
  bool Append(const std::string& message, Clock::time_point& sent) {
    SendAll(fd_, "b APPEND INBOX {" + std::to_string(message.size()) + "}\r\n");
    if (ReadUntil(fd_, "\r\n", 5000).rfind("+", 0) != 0) return false;
    SendAll(fd_, message + "\r\n");
    sent = Clock::now();
    return ReadUntil(fd_, "b OK", 5000).find("b OK") != std::string::npos;
  }

 private:
  int fd_;
  bool ok_ = false;
};

int Latency(const std::string& binary, const Dovecot& dovecot, int mails) {
  const std::string data = FreshDir("bench-gateway") + "data";
  const Serve serve = StartServe(binary, data, {"--ca-file", dovecot.caFile});
  if (serve.pid < 0) return 1;
  const std::string session = Register(serve.ports.http, "alice");
  const bool added =
      Command(binary,
              {"account", "add", "alice", "bob@mail.test", "--receive", "localhost", "--send",
               "localhost", "--receive-port", std::to_string(dovecot.imaps), "--receive-ssl", "1",
               "--protocol", "imap", "--login", kUser, "--data", data},
              std::string(kPassword) + "\n");
  const int tunnel = OpenTunnel(serve.ports, session, false);
  Appender appender(dovecot.imap);
  if (session.empty() || !added || tunnel < 0 || !appender.Ok()) {
    std::fprintf(stderr, "setting up the user, the account or the tunnel failed\n");
    StopServe(serve);
    return 1;
  }
  // Mail appended before the first login stays on the server: warm up until
  // one comes through.
  Clock::time_point sent;
  bool through = false;
  for (int i = 0; i < 20 && !through; ++i) {
    through = appender.Append(Message("warm"), sent) && AwaitLine(tunnel, "MESSAGE", 1000);
  }
  std::vector<double> ms;
  for (int i = 0; through && i < mails; ++i) {
    if (!appender.Append(Message("m" + std::to_string(i)), sent) ||
        !AwaitLine(tunnel, "MESSAGE", 10000)) {
      std::fprintf(stderr, "mail %d did not reach the tunnel\n", i);
      break;
    }
    ms.push_back(MsSince(sent, Clock::now()));
  }
  ::close(tunnel);
  StopServe(serve);
  std::printf("append -> MESSAGE at the tunnel over %zu mails: median %.1f ms, p99 %.1f ms\n",
              ms.size(), Percentile(ms, 0.5), Percentile(ms, 0.99));
  return ms.size() == static_cast<std::size_t>(mails) ? 0 : 1;
}

int Idle(const std::string& binary, const std::string& stub, int accounts, int idleSeconds) {
  const std::string data = FreshDir("bench-gateway-idle") + "data";
  const int port = FreeLoopbackPort();
  int stubOut = -1;
  struct Child {
    pid_t pid;
    ~Child() {
      if (pid <= 0) return;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } stubChild{Spawn("/usr/bin/env", {"python3", stub, std::to_string(port)}, &stubOut)};
  if (ReadUntil(stubOut, "ready\n", 10000).find("ready") == std::string::npos) return 1;
  constexpr int kPerUser = 100;  // the most accounts a user may have
  for (int a = 0; a < accounts; ++a) {
    const std::string user = "idle" + std::to_string(a / kPerUser);
    if (a % kPerUser == 0 &&
        (!Command(binary, {"user", "add", user, "--data", data}, "idle-pw\n") ||
         !Command(binary, {"config", "set", user, "accountlimit=100", "--data", data}))) {
      std::fprintf(stderr, "cannot add user %s\n", user.c_str());
      return 1;
    }
    if (!Command(binary,
                 {"account", "add", user, "box" + std::to_string(a) + "@mail.test", "--receive",
                  "localhost", "--send", "localhost", "--receive-port", std::to_string(port),
                  "--protocol", "imap", "--data", data},
                 "pw\n")) {
      std::fprintf(stderr, "cannot add account %d\n", a);
      return 1;
    }
  }
  const auto starting = Clock::now();
  const Serve serve = StartServe(binary, data, {});
  if (serve.pid < 0) return 1;
  const bool all = ReadUntil(stubOut, "idling " + std::to_string(accounts) + "\n", 120000)
                       .find("idling " + std::to_string(accounts) + "\n") != std::string::npos;
  const double upMs = MsSince(starting, Clock::now());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const double cpuBefore = CpuSeconds(serve.pid);
  std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
  const double perHour = (CpuSeconds(serve.pid) - cpuBefore) / idleSeconds * 3600.0;
  std::printf("%d accounts idling%s after %.0f ms: threads %s, resident %s, idle CPU %.2f s/h\n",
              accounts, all ? "" : " (not all)", upMs, ProcField(serve.pid, "Threads").c_str(),
              ProcField(serve.pid, "VmRSS").c_str(), perHour);
  StopServe(serve);
  return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Load program for the mailbox collection of orvantide-service"};
  std::string binary;
  int mails = 50;
  int accounts = 1000;
  int idleSeconds = 20;
  Dovecot dovecot;
  std::string stub = "bench/imap_idle_stub.py";
  app.add_option("--service", binary, "path of orvantide-service")->required();
  app.add_option("--stub", stub, "the IMAP stub of the idle part (imap_idle_stub.py)");
  app.add_option("--imap", dovecot.imap, "Dovecot's IMAP port (STARTTLS)")->required();
  app.add_option("--imaps", dovecot.imaps, "Dovecot's IMAP port with TLS")->required();
  app.add_option("--ca-file", dovecot.caFile, "the CA of Dovecot's certificate")->required();
  app.add_option("--mails", mails, "mails to time from APPEND to the tunnel");
  app.add_option("--accounts", accounts, "IMAP accounts idling at once");
  app.add_option("--idle-seconds", idleSeconds, "length of the idle CPU measurement");
  CLI11_PARSE(app, argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  const int latency = Latency(binary, dovecot, mails);
  const int idle = Idle(binary, stub, accounts, idleSeconds);
  return latency != 0 ? latency : idle;
}
