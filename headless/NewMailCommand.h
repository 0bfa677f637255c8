// The command that --on-new-mail names, run once for each new mail the
// client stores, as IMAP-notify set-ups run theirs: without a shell, with
// the mail's file, sender and subject in ORVANTIDE_MAIL_PATH,
// ORVANTIDE_MAIL_FROM and ORVANTIDE_MAIL_SUBJECT. Each run is a process
// group of its own, watched by a thread of its own: a run that fails is
// told in a line, one that takes longer than the time limit is killed, and
// neither holds up the client.
//
// Threads: Run may be called from any thread; the destructor ends the runs
// still going (SIGTERM to their groups) and reaps them.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mailstore/IncomingMailWriter.h"

namespace orv {

class NewMailCommand {
 public:
  using Say = std::function<void(const std::string&)>;
  static constexpr int kTimeLimitMs = 60'000;

  // `argv`: the program (looked up in PATH) and its arguments; not empty.
  NewMailCommand(std::vector<std::string> argv, Say say, int timeLimitMs = kTimeLimitMs);
  ~NewMailCommand();
  NewMailCommand(const NewMailCommand&) = delete;
  NewMailCommand& operator=(const NewMailCommand&) = delete;

  // Starts the command for `mail` and returns at once.
  void Run(const StoredMailNotice& mail);

 private:
  struct Watch {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void Await(pid_t pid, int pidFd, Watch& watch);
  void Report(int status, bool killed);

  const std::vector<std::string> argv_;
  const Say say_;
  const int timeLimitMs_;
  int closeFd_ = -1;  // an eventfd that the destructor signals
  std::mutex mutex_;
  std::list<Watch> watches_;
};

}  // namespace orv
