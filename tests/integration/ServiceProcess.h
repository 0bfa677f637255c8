// Runs orvantide-service as a real process on loopback: `serve` on three
// ports that the test reads from its "listening" line, and the
// administrative commands against the same data directory.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "tests/support/Eventually.h"
#include "tests/support/ListeningLine.h"
#include "tests/support/Occurrences.h"

extern char** environ;

namespace orv::test {

using ServicePorts = ListeningPorts;

class ServiceProcess {
 public:
  explicit ServiceProcess(std::string dataDirectory) : data_(std::move(dataDirectory)) {}
  ~ServiceProcess() { Stop(); }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // Starts `serve` (port 0 picks free ports; a restart passes the old ones)
  // and waits for its "listening" line. Returns false when it does not come.
  bool Start(ServicePorts ports = {}, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"serve",
                                     "--data",
                                     data_,
                                     "--listen",
                                     Address(ports.http),
                                     "--tunnel",
                                     Address(ports.tunnel),
                                     "--proxy",
                                     Address(ports.proxy),
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    int out[2];
    if (::pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const bool spawned = Spawn(args, &actions, pid_);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (!spawned) {
      ::close(out[0]);
      return false;
    }
    const std::string line = ReadLine(out[0]);
    ::close(out[0]);
    return ParseListeningLine(line, ports_);
  }

  // SIGTERM and wait; the service stops cleanly.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // Runs an administrative command (`notify NAME KEYWORD`, `user add ...`)
  // against the data directory; returns its exit code.
  int Command(std::vector<std::string> args) {
    args.push_back("--data");
    args.push_back(data_);
    pid_t child = -1;
    if (!Spawn(args, nullptr, child)) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs an administrative command with `input` on its standard input (a
  // mailbox password) and its standard output kept in `output`; returns
  // its exit code.
  int Command(std::vector<std::string> args, const std::string& input, std::string& output) {
    args.push_back("--data");
    args.push_back(data_);
    int in[2];
    int out[2];
    if (::pipe(in) != 0) return -1;
    if (::pipe(out) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return -1;
    }
    // Written before the child starts: the pipe holds the few bytes, and
    // a child that ends without reading cannot make the write fail.
    const ssize_t written = ::write(in[1], input.data(), input.size());
    (void)written;
    ::close(in[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t child = -1;
    const bool spawned = Spawn(args, &actions, child);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    output.clear();
    char piece[4096];
    for (ssize_t n; (n = ::read(out[0], piece, sizeof(piece))) > 0;) output.append(piece, n);
    ::close(out[0]);
    if (!spawned) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs a command that reads `input` of any size on its standard input (a
  // mail for `deliver`), written while the command runs; returns its exit
  // code.
  int CommandWithInput(std::vector<std::string> args, const std::string& input) {
    args.push_back("--data");
    args.push_back(data_);
    // A command that stops reading early must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2];
    if (::pipe(in) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    pid_t child = -1;
    const bool spawned = Spawn(args, &actions, child);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    for (std::size_t done = 0; spawned && done < input.size();) {
      const ssize_t written = ::write(in[1], input.data() + done, input.size() - done);
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
    ::close(in[1]);
    if (!spawned) return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const ServicePorts& ports() const { return ports_; }
  // The running `serve` (to stop it with SIGSTOP and resume it).
  pid_t pid() const { return pid_; }
  std::string Log() const {
    std::string content;
    (void)ReadWholeFile(data_ + "/service.log", content);  // a file not written yet is empty
    return content;
  }
  int CountInLog(const std::string& text) const { return Occurrences(Log(), text); }

 private:
  static std::string Address(int port) { return "127.0.0.1:" + std::to_string(port); }

  static bool Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions,
                    pid_t& pid) {
    std::vector<std::string> all = {ORV_SERVICE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return ::posix_spawn(&pid, ORV_SERVICE_BINARY, actions, nullptr, argv.data(), environ) == 0;
  }

  static std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
  }

  std::string data_;
  pid_t pid_ = -1;
  ServicePorts ports_;
};

}  // namespace orv::test
