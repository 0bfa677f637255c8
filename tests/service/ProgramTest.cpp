// The orvantide-service program itself: its exit codes, a `notify` from a
// second process reaching a running `serve`, and a restart that keeps the
// users. Real time is used here, always with short bounded waits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ServiceTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/ListeningLine.h"
#include "tests/support/TempDir.h"

// Both ways of starting the child hand this on, so the service sees the same environment as the
// test.
extern char** environ;

namespace orv::service::test {
namespace {

// A child process with its standard input, output and error on pipes.
class Child {
 public:
  // `fileLimit` above 0: the child runs with that soft descriptor limit and
  // `hardLimit` (0: the same) as the hard one, as under prlimit.
  explicit Child(const std::vector<std::string>& args, int fileLimit = 0, int hardLimit = 0) {
    int in[2];
    int out[2];
    int err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> all = {ORV_SERVICE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (fileLimit > 0) {
      // Between fork and exec only calls that are safe in a forked child.
      pid_ = ::fork();
      if (pid_ == 0) {
        const rlimit limit = {static_cast<rlim_t>(fileLimit),
                              static_cast<rlim_t>(hardLimit > 0 ? hardLimit : fileLimit)};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0 || ::dup2(in[0], 0) < 0 ||
            ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0) {
          ::_exit(127);
        }
        ::execve(ORV_SERVICE_BINARY, argv.data(), environ);
        ::_exit(127);
      }
    } else if (posix_spawn(&pid_, ORV_SERVICE_BINARY, &actions, nullptr, argv.data(), environ) !=
               0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    for (int fd : {in_, out_, err_}) {
      if (fd >= 0) ::close(fd);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Input(const std::string& text) {
    Feed(text);
    ::close(in_);
    in_ = -1;
  }
  // Writes to standard input and keeps it open.
  void Feed(const std::string& text) {
    const ssize_t n = ::write(in_, text.data(), text.size());
    (void)n;
  }
  // One line of standard output, waiting at most `timeoutMs`.
  bool OutputLine(std::string& line, int timeoutMs = 10000) {
    line.clear();
    for (char c;;) {
      pollfd fd = {out_, POLLIN, 0};
      if (::poll(&fd, 1, timeoutMs) <= 0 || ::read(out_, &c, 1) != 1) return false;
      if (c == '\n') return true;
      line.push_back(c);
    }
  }
  std::string Drain(int fd) {
    std::string all;
    char piece[4096];
    for (ssize_t n; (n = ::read(fd, piece, sizeof(piece))) > 0;) all.append(piece, n);
    return all;
  }
  // Exit code after the process ended (-1 when killed by a signal).
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Finish(const std::string& input = "") {
    if (in_ >= 0) Input(input);
    stdout_ = Drain(out_);
    stderr_ = Drain(err_);
    return Wait();
  }
  void Signal(int number) { ::kill(pid_, number); }
  // Whether the process ends within `timeoutMs`; `code` is its exit code.
  bool ExitsWithin(int timeoutMs, int& code) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (fd < 0) return false;
    pollfd ended = {fd, POLLIN, 0};
    const bool exited = ::poll(&ended, 1, timeoutMs) == 1;
    ::close(fd);
    if (exited) code = Wait();
    return exited;
  }
  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }
  const std::string& Stdout() const { return stdout_; }
  const std::string& Stderr() const { return stderr_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool exited_ = false;
  std::string stdout_;
  std::string stderr_;
};

struct Ports {
  std::uint16_t http = 0;
  std::uint16_t tunnel = 0;
  std::uint16_t proxy = 0;
};

class ProgramTest : public ::testing::Test {
 protected:
  // Shared by Serve() and the `user` and `notify` commands: the same directory is what lets
  // separate processes work on the same users and reach each other.
  std::string Data() const { return dir_.path() + "data"; }

  // Runs a command to its end, so it suits only commands that exit by themselves. `stderr_` holds
  // the messages of the latest run and is overwritten by the next.
  int Run(const std::vector<std::string>& args, const std::string& input = "") {
    Child child(args);
    EXPECT_TRUE(child.Started());
    const int code = child.Finish(input);
    stderr_ = child.Stderr();
    return code;
  }

  // Starts `serve` on ephemeral ports and reads the ports it prints.
  std::unique_ptr<Child> Serve(Ports& ports,
                               std::vector<std::string> extra = {"--keepalive", "0.2"},
                               int fileLimit = 0, int hardLimit = 0) {
    std::vector<std::string> args = {"serve",       "--data",   Data(),        "--listen",
                                     "127.0.0.1:0", "--tunnel", "127.0.0.1:0", "--proxy",
                                     "127.0.0.1:0", "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto child = std::make_unique<Child>(args, fileLimit, hardLimit);
    std::string line;
    EXPECT_TRUE(child->OutputLine(line));
    orv::test::ListeningPorts listening;
    EXPECT_TRUE(orv::test::ParseListeningLine(line, listening)) << line;
    ports = {static_cast<std::uint16_t>(listening.http),
             static_cast<std::uint16_t>(listening.tunnel),
             static_cast<std::uint16_t>(listening.proxy)};
    return child;
  }

  Result Login(std::uint16_t port, const std::string& name, const std::string& password,
               std::string& id) {
    Request request;
    BuildSessionRequest(request, "Login", {{"username", name}, {"password", password}});
    Exchange exchange;
    Post(port, request, "", exchange);
    id = ResponseText(exchange.response, "sessionid");
    return exchange.parsed ? exchange.response.result : E_FAIL;
  }

  orv::test::TempDir dir_;
  std::string stderr_;
};

TEST_F(ProgramTest, BadCommandLinesExitWithAMessage) {
  EXPECT_EQ(Run({}), 2);
  EXPECT_NE(stderr_.find("Usage:"), std::string::npos);
  EXPECT_EQ(Run({"serve", "--data", Data(), "--tunnel", "8443"}), 2);
  EXPECT_NE(stderr_.find("--tunnel: expected HOST:PORT, got '8443'"), std::string::npos);
  // An existing data folder without the user (a missing folder is refused
  // before the user is looked up).
  std::filesystem::create_directories(Data());
  EXPECT_EQ(Run({"notify", "nobody", "MESSAGE", "--data", Data()}), 1);
  EXPECT_NE(stderr_.find("no user 'nobody'"), std::string::npos);
}

TEST_F(ProgramTest, PortInUseIsReported) {
  Ports ports;
  auto first = Serve(ports);
  // The second service gets its own data directory and free tunnel and proxy ports, which leaves
  // the HTTP port as the one thing they compete for.
  EXPECT_EQ(Run({"serve", "--data", dir_.path() + "other", "--listen",
                 "127.0.0.1:" + std::to_string(ports.http), "--tunnel", "127.0.0.1:0", "--proxy",
                 "127.0.0.1:0", "--quiet"}),
            1);
  EXPECT_NE(stderr_.find("cannot listen on 127.0.0.1:" + std::to_string(ports.http)),
            std::string::npos)
      << stderr_;
  first->Signal(SIGTERM);
  EXPECT_EQ(first->Wait(), 0);
}

TEST_F(ProgramTest, NotifyFromAnotherProcessReachesTheRunningService) {
  ASSERT_EQ(Run({"user", "add", "alice_01", "--data", Data()}, "secret\n"), 0) << stderr_;
  Ports ports;
  auto serve = Serve(ports);
  std::string id;
  ASSERT_EQ(Login(ports.http, "alice_01", "secret", id), S_OK);
  TestSocket tunnel(ports.tunnel);
  ASSERT_TRUE(tunnel.Send("GET /tunnel.groovy?sessionid=" + id + "\r\n"));
  std::string line;
  ASSERT_TRUE(tunnel.ReadLine(line));
  EXPECT_EQ(line, "") << "keep-alive every 0.2 s";
  ASSERT_EQ(Run({"notify", "alice_01", "account", "--data", Data()}), 0) << stderr_;
  bool sawAccount = false;
  while (!sawAccount && tunnel.ReadLine(line, 5000)) sawAccount = line == "ACCOUNT";
  EXPECT_TRUE(sawAccount);

  Request noop;
  BuildSessionRequest(noop, "Noop", {});
  Exchange exchange;
  Post(ports.http, noop, id, exchange);
  EXPECT_EQ(ResponseText(exchange.response, "keyword"), "ACCOUNT");
  serve->Signal(SIGINT);
  EXPECT_EQ(serve->Wait(), 0);
  EXPECT_TRUE(FaultLines(Data() + "/service.log").empty()) << ReadFile(Data() + "/service.log");
}

TEST_F(ProgramTest, RestartKeepsRegisteredUsers) {
  Ports ports;
  auto serve = Serve(ports);
  Request request;
  BuildSessionRequest(request, "Register",
                      {{"username", "dora_01"}, {"password", "secret"}, {"partnerid ", "0"}});
  Exchange exchange;
  Post(ports.http, request, "", exchange);
  ASSERT_EQ(exchange.response.result, S_OK);
  serve->Signal(SIGTERM);
  ASSERT_EQ(serve->Wait(), 0);

  serve = Serve(ports);
  std::string id;
  EXPECT_EQ(Login(ports.http, "dora_01", "secret", id), S_OK);
  EXPECT_EQ(Login(ports.http, "dora_01", "wrong", id), E_WRONG_PASSWORD);
  serve->Signal(SIGTERM);
  EXPECT_EQ(serve->Wait(), 0);
}

// CPU seconds a process has used, from /proc.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the program name in parentheses and may itself contain blanks or ')', so
  // counting starts after the last ')'. `values[0]` is then field 3, which puts user time (field
  // 14) at index 11 and system time (field 15) at index 12. With 100 ticks a second, 150 and 50
  // ticks give 2.0 seconds.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  if (values.size() < 13) return -1;
  return (std::stod(values[11]) + std::stod(values[12])) /
         static_cast<double>(::sysconf(_SC_CLK_TCK));
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(ProgramTest, ADescriptorLimitOf64SurvivesTwoHundredConnections) {
  ASSERT_EQ(Run({"user", "add", "alice_01", "--data", Data()}, "secret\n"), 0) << stderr_;
  Ports ports;
  auto serve = Serve(ports, {}, 64);
  ASSERT_TRUE(serve->Started());
  std::vector<std::unique_ptr<TestSocket>> attempts;
  for (int i = 0; i < 200; ++i) {
    const std::uint16_t port = i % 3 == 0 ? ports.http : i % 3 == 1 ? ports.tunnel : ports.proxy;
    attempts.push_back(std::make_unique<TestSocket>(port));
    attempts.back()->Send(i % 3 == 1 ? "GET /tunnel" : "POST ");
  }
  // Held or refused, none of them makes the service spin: over three
  // seconds in which the first, held, tunnel hears nothing (unfinished
  // requests give way to newer ones, tunnels do not).
  const double before = CpuSeconds(serve->Pid());
  EXPECT_TRUE(attempts[1]->Silent(3000));
  EXPECT_LT(CpuSeconds(serve->Pid()) - before, 0.5);
  attempts.clear();
  std::string id;
  EXPECT_TRUE(
      orv::test::Eventually([&] { return Login(ports.http, "alice_01", "secret", id) == S_OK; }));
  serve->Signal(SIGTERM);
  int code = -1;
  ASSERT_TRUE(serve->ExitsWithin(2000, code));
  EXPECT_EQ(code, 0);
  const std::string log = ReadFile(Data() + "/service.log");
  EXPECT_EQ(Count(log,
                  "descriptors: the limit is 64, room for 32 connections on the three ports "
                  "together"),
            1)
      << log;
  EXPECT_LE(Count(log, "cannot accept now"), 1) << log;
}

// How many mails with `subject` the database holds.
int StoredWithSubject(const std::string& dbPath, const std::string& subject) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM mails WHERE subject = ?1", -1, &select, nullptr);
    sqlite3_bind_text(select, 1, subject.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(select) == SQLITE_ROW) count = sqlite3_column_int(select, 0);
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return count;
}

// A mail server hands a message over again whenever it did not see exit 0:
// whether `deliver` was killed while reading the message, killed while
// waiting for the database, or ended after storing it, the mail is stored
// once, with and without a Message-ID.
TEST_F(ProgramTest, ADeliverKilledAndHandedOverAgainStoresTheMailOnce) {
  ASSERT_EQ(Run({"user", "add", "alice_01", "--data", Data()}, "secret\n"), 0) << stderr_;
  enum class Point { kReading, kWaitingForTheDatabase, kAfterStoring };
  const std::vector<std::string> deliver = {"deliver", "alice_01", "--data", Data()};
  int n = 0;
  for (const Point point : {Point::kReading, Point::kWaitingForTheDatabase, Point::kAfterStoring}) {
    for (const bool withId : {true, false}) {
      const std::string subject = "s" + std::to_string(++n);
      const std::string mail = (withId ? "Message-ID: <" + subject + "@example.org>\r\n" : "") +
                               "Subject: " + subject + "\r\n\r\nbody\r\n";
      sqlite3* lock = nullptr;
      Child first(deliver);
      ASSERT_TRUE(first.Started());
      if (point == Point::kReading) {
        first.Feed(mail.substr(0, mail.size() / 2));
        first.Signal(SIGKILL);
        first.Wait();
      } else if (point == Point::kWaitingForTheDatabase) {
        ASSERT_EQ(sqlite3_open((Data() + "/service.db").c_str(), &lock), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
        first.Input(mail);
        first.Signal(SIGKILL);
        first.Wait();
      } else {
        EXPECT_EQ(first.Finish(mail), 0);
      }
      if (lock != nullptr) {
        sqlite3_exec(lock, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(lock);
      }
      EXPECT_EQ(Run(deliver, mail), 0) << stderr_;
      EXPECT_EQ(StoredWithSubject(Data() + "/service.db", subject), 1) << subject;
    }
  }
}

// Soft limit 96, hard 160: raised to 160, the three ports share the 128
// connections it holds, so 100 tunnels fit while the other ports are idle.
TEST_F(ProgramTest, ThePortsShareTheDescriptorsOfTheRaisedLimit) {
  ASSERT_EQ(Run({"user", "add", "alice_01", "--data", Data()}, "secret\n"), 0) << stderr_;
  Ports ports;
  auto serve = Serve(ports, {}, 96, 160);
  ASSERT_TRUE(serve->Started());
  std::vector<std::unique_ptr<TestSocket>> tunnels;
  for (int i = 0; i < 100; ++i) {
    tunnels.push_back(std::make_unique<TestSocket>(ports.tunnel));
    ASSERT_TRUE(tunnels.back()->Send("GET /tunnel.groovy?sessionid="));
  }
  std::string id;
  EXPECT_EQ(Login(ports.http, "alice_01", "secret", id), S_OK);
  serve->Signal(SIGTERM);
  int code = -1;
  ASSERT_TRUE(serve->ExitsWithin(2000, code));
  const std::string log = ReadFile(Data() + "/service.log");
  EXPECT_EQ(Count(log, "descriptors: the limit is 160, room for 128 connections"), 1) << log;
  EXPECT_EQ(Count(log, "connection refused"), 0) << log;
}

TEST_F(ProgramTest, SigtermDuringARequestStillBeingReadEndsWithinTwoSeconds) {
  Ports ports;
  auto serve = Serve(ports, {});
  TestSocket slow(ports.http);
  // Announces 100000 body bytes and sends just the first few, so the service is in the middle of
  // reading the body when the signal comes.
  ASSERT_TRUE(
      slow.Send("POST http://127.0.0.1/mxml.groovy HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                "Content-Length: 100000\r\n\r\nSM\0\0"));
  TestSocket idle(ports.tunnel);
  ASSERT_TRUE(idle.Send("GET /tunnel.groovy?sessionid="));
  serve->Signal(SIGTERM);
  int code = -1;
  ASSERT_TRUE(serve->ExitsWithin(2000, code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(slow.ClosedByPeer(1000));
}

TEST_F(ProgramTest, FilesAreOwnerOnlyOrReadableWhateverTheUmask) {
  const mode_t saved = ::umask(0);
  Ports ports;
  auto serve = Serve(ports, {});
  ::umask(saved);
  Request request;
  BuildSessionRequest(request, "Register", {{"username", "dora_01"}, {"password", "secret"}});
  Exchange exchange;
  Post(ports.http, request, "", exchange);
  ASSERT_EQ(exchange.response.result, S_OK);
  struct Expected {
    const char* name;
    mode_t mode;
  } files[] = {{"", 0700},
               {"service.db", 0600},
               {"service.db-wal", 0600},
               {"service.db-shm", 0600},
               {"service.log", 0644},
               {"serve.sock", 0600}};
  for (const Expected& file : files) {
    struct stat info;
    ASSERT_EQ(::stat((Data() + "/" + file.name).c_str(), &info), 0) << file.name;
    EXPECT_EQ(info.st_mode & 0777, file.mode) << file.name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(Data())) {
    struct stat info;
    ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0022, 0u) << entry.path() << " is writable by others";
  }
  serve->Signal(SIGTERM);
  EXPECT_EQ(serve->Wait(), 0);
}

}  // namespace
}  // namespace orv::service::test
