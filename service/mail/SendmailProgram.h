// Handing a message to the local mail system through a sendmail-compatible
// program (`serve --sendmail PATH`). The program is run directly, never
// through a shell: its arguments are "-i", "-f SENDER", "--" and the
// recipients, so no address can become an option or a command; the
// message goes to its standard input. It runs with no signal blocked or
// ignored and in a process group of its own, so that a time-out or a stop
// of the service ends it and whatever it started.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace orv::service {

// What became of one hand-on.
enum class HandOnOutcome {
  kTaken,     // exit status 0, the whole message read
  kTryLater,  // exit status 75 (EX_TEMPFAIL), a time-out, a signal, no start, a stop
  kRefused,   // any other exit status: the mail system will not take it
};

class SendmailProgram {
 public:
  // `timeoutMs` on the process clock; after it the program is killed.
  SendmailProgram(std::string path, std::int64_t timeoutMs)
      : path_(std::move(path)), timeoutMs_(timeoutMs) {}
  SendmailProgram(const SendmailProgram&) = delete;
  SendmailProgram& operator=(const SendmailProgram&) = delete;

  // Runs the program for one mail; `failure` says why when not kTaken.
  // One call at a time.
  HandOnOutcome Run(const std::string& sender, const std::vector<std::string>& recipients,
                    const std::string& message, std::string& failure);
  // Ends a running program (its whole group) and every later Run at once
  // with kTryLater. Any thread.
  void Cancel();

 private:
  const std::string path_;
  const std::int64_t timeoutMs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool cancelled_ = false;
};

}  // namespace orv::service
