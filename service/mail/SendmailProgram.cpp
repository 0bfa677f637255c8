/*
 * Starts the program with a pipe as its input and turns the way it ends into a HandOnOutcome. A
 * feeder thread writes the message and reaps the child while the calling thread waits for the
 * exit, the time-out or Cancel. The two threads and Cancel meet at one mutex and condition
 * variable. Run returns only after the child is reaped and the feeder joined.
 */
#include "service/mail/SendmailProgram.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/Clock.h"
#include "service/base/UniqueFd.h"

// POSIX leaves this declaration to the program; the child gets the service's environment through
// it.
extern char** environ;

namespace orv::service {
namespace {

constexpr int kTempFail = 75;  // EX_TEMPFAIL of sysexits.h

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A pipe may take only part of the bytes, so writing goes on from `done`; an interrupted call
    // is simply repeated.
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Starts `argv` with stdin from `input`, stdout to /dev/null, every signal
// at its default and none blocked, as the leader of a new process group.
int Spawn(const std::string& path, std::vector<char*>& argv, int input, pid_t& child) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy on stdin does not inherit close-on-exec, so it stays open in the child while the
  // original pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  // Group 0 means a new group whose number is the child's pid, which the `kill(-child)` in Run
  // relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  // Returns the error number itself instead of setting errno, so Run passes the result to
  // strerror. The path is used as given, without a search of PATH.
  const int spawned =
      ::posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

}  // namespace

void SendmailProgram::Cancel() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Never cleared: a later Run finds it set as soon as it starts to wait.
    cancelled_ = true;
  }
  changed_.notify_all();
}

HandOnOutcome SendmailProgram::Run(const std::string& sender,
                                   const std::vector<std::string>& recipients,
                                   const std::string& message, std::string& failure) {
  // With "-i" a line holding a single dot does not end the message early.
  std::vector<std::string> words = {path_, "-i", "-f", sender, "--"};
  words.insert(words.end(), recipients.begin(), recipients.end());
  std::vector<char*> argv;
  // These pointers lead into `words`, which must not change until the program has been started.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  // Close-on-exec keeps the write end out of the child, which would otherwise hold its own input
  // open and never see its end.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    failure = std::string("no pipe: ") + std::strerror(errno);
    return HandOnOutcome::kTryLater;
  }
  UniqueFd readEnd(pipeFds[0]);
  UniqueFd writeEnd(pipeFds[1]);
  pid_t child = 0;
  const int spawned = Spawn(path_, argv, readEnd.Get(), child);
  // With this copy open, the pipe would still have a reader after the program quits, and a blocked
  // write would never fail.
  readEnd.Reset();
  if (spawned != 0) {
    failure = "cannot start " + path_ + ": " + std::strerror(spawned);
    return HandOnOutcome::kTryLater;
  }

  // The message is written and the program reaped on a thread of its own,
  // so that this one can wait with a time-out.
  bool written = false;
  bool exited = false;
  int status = 0;
  std::thread feeder([&] {
    // A program that stops reading fails the write instead of raising
    // SIGPIPE for the process: blocked here, it stays with this thread.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const bool all = WriteAll(writeEnd.Get(), message);
    // Closing the pipe tells the program that the message is complete. It must come before
    // waitpid, or the program could wait for more input while this thread waits for its exit.
    writeEnd.Reset();
    int reaped = 0;
    while (::waitpid(child, &reaped, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> guard(mutex_);
    written = all;
    status = reaped;
    exited = true;
    changed_.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex_);
  Clock().WaitUntil(changed_, lock, Clock().SteadyMs() + timeoutMs_,
                    [&] { return exited || cancelled_; });
  const bool cut = !exited;
  if (cut) {
    ::kill(-child, SIGKILL);  // the whole group: whatever it started ends too
    // Needs no time-out: the kill closes the reading side, so a blocked write fails and the feeder
    // goes on to reap the child.
    changed_.wait(lock, [&] { return exited; });
  }
  const bool wasCancelled = cancelled_;
  lock.unlock();
  // The feeder uses this function's locals by reference, so no return may come before the join.
  feeder.join();

  // Tested before the status, which after a cut may only show the SIGKILL sent above.
  if (cut) {
    failure = wasCancelled ? path_ + " stopped with the service"
                           : path_ + " did not finish within " + std::to_string(timeoutMs_ / 1000) +
                                 " s and was killed";
    return HandOnOutcome::kTryLater;
  }
  if (WIFSIGNALED(status)) {
    failure = path_ + " ended by signal " + std::to_string(WTERMSIG(status));
    return HandOnOutcome::kTryLater;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0 && written) return HandOnOutcome::kTaken;
  // Status 0 alone is not enough: if the write failed, the program may have accepted a shortened
  // mail, so this counts as a failed attempt.
  if (code == 0) {
    failure = path_ + " did not read the whole message";
    return HandOnOutcome::kTryLater;
  }
  failure = path_ + " exited with status " + std::to_string(code);
  return code == kTempFail ? HandOnOutcome::kTryLater : HandOnOutcome::kRefused;
}

}  // namespace orv::service
