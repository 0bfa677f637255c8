// What the benchmarks that drive programs share: starting a child program
// without a shell, and milliseconds between two moments.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace orv::bench {

inline double MsSince(std::chrono::steady_clock::time_point start,
                      std::chrono::steady_clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Runs `binary` with `args`; its standard output goes to `outFd` (a pipe's
// read end) when asked for, else to /dev/null, and `inFd`, when given,
// becomes its standard input. -1 when it could not be started.
inline pid_t Spawn(const std::string& binary, const std::vector<std::string>& args, int* outFd,
                   int inFd = -1) {
  std::vector<std::string> all = {binary};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2] = {-1, -1};
  if (outFd != nullptr && ::pipe2(out, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd != nullptr) {
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  if (inFd >= 0) posix_spawn_file_actions_adddup2(&actions, inFd, STDIN_FILENO);
  pid_t pid = -1;
  if (::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (outFd != nullptr) {
    ::close(out[1]);
    *outFd = out[0];
  }
  return pid;
}

}  // namespace orv::bench
