// Runs the built orvantided (or another program of the client) as a real
// process: its program directory, a runtime directory of the test's own
// (XDG_RUNTIME_DIR, where the single-instance lock lives), a password on
// standard input, standard error (and, when asked, standard output) in a
// file.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "tests/support/Eventually.h"

extern char** environ;

namespace orv::test {

class HeadlessProcess {
 public:
  // `command` is the program and the arguments before a start's own;
  // empty: orvantided --dir DIR.
  HeadlessProcess(std::string programDirectory, std::string runtimeDirectory,
                  std::string stderrPath, std::vector<std::string> command = {})
      : dir_(std::move(programDirectory)),
        runtime_(std::move(runtimeDirectory)),
        stderr_(std::move(stderrPath)),
        command_(command.empty() ? std::vector<std::string>{ORV_HEADLESS_BINARY, "--dir", dir_}
                                 : std::move(command)) {}
  ~HeadlessProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  HeadlessProcess(const HeadlessProcess&) = delete;
  HeadlessProcess& operator=(const HeadlessProcess&) = delete;

  // From now on standard output goes to `path` too (else to the test's).
  void CaptureStdout(std::string path) { stdout_ = std::move(path); }

  // Starts the command with ARGS and `input` on standard input.
  bool Start(std::vector<std::string> args = {}, const std::string& input = "") {
    std::vector<std::string> all = command_;
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime_};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (std::string(*entry).rfind("XDG_RUNTIME_DIR=", 0) != 0) environment.push_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int in[2];
    if (::pipe(in) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (!stdout_.empty()) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    const bool spawned =
        ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    if (spawned && !input.empty()) {
      const ssize_t written = ::write(in[1], input.data(), input.size());
      (void)written;
    }
    ::close(in[1]);
    if (!spawned) pid_ = -1;
    return spawned;
  }

  // The exit code (255 for -1), or 1000 + the signal that ended it.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  // The exit code if the process ends within `limit` (real time).
  std::optional<int> WaitFor(std::chrono::milliseconds limit) {
    int status = 0;
    const bool ended = Eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    if (!ended) return std::nullopt;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  // Runs to the end and returns the exit code.
  int Run(std::vector<std::string> args = {}, const std::string& input = "") {
    return Start(std::move(args), input) ? Wait() : -1;
  }

  void Signal(int signal) { ::kill(pid_, signal); }
  pid_t pid() const { return pid_; }

  std::string Stderr() const {
    std::string content;
    (void)ReadWholeFile(stderr_, content);  // a file not written yet is empty
    return content;
  }
  std::string Stdout() const {
    std::string content;
    (void)ReadWholeFile(stdout_, content);  // a file not written yet is empty
    return content;
  }
  bool AwaitStderr(const std::string& text) const {
    return Eventually([&] { return Stderr().find(text) != std::string::npos; });
  }

 private:
  std::string dir_;
  std::string runtime_;
  std::string stderr_;
  std::string stdout_;
  std::vector<std::string> command_;
  pid_t pid_ = -1;
};

// True when /proc/net/tcp shows an established connection to the local
// `port` holding bytes that nobody has read: a request that arrived at a
// service that does not answer.
inline bool UnreadRequestAt(int port) {
  std::ifstream table("/proc/net/tcp");
  char local[16];
  std::snprintf(local, sizeof(local), "0100007F:%04X", port);
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, own, peer, state, queues;
    fields >> slot >> own >> peer >> state >> queues;
    const auto colon = queues.find(':');
    if (own == local && state == "01" && colon != std::string::npos &&
        std::stoul(queues.substr(colon + 1), nullptr, 16) > 0) {
      return true;
    }
  }
  return false;
}

}  // namespace orv::test
