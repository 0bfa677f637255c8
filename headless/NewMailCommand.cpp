#include "headless/NewMailCommand.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace orv {
namespace {

constexpr char kPathVariable[] = "ORVANTIDE_MAIL_PATH";
constexpr char kFromVariable[] = "ORVANTIDE_MAIL_FROM";
constexpr char kSubjectVariable[] = "ORVANTIDE_MAIL_SUBJECT";

// The client's environment without the three variables, then the three with
// this mail's values. A NUL cannot be passed in a variable; a text is cut
// there.
std::vector<std::string> MailEnvironment(const StoredMailNotice& mail) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name != kPathVariable && name != kFromVariable && name != kSubjectVariable) {
      entries.push_back(text);
    }
  }
  const auto add = [&entries](const char* name, const std::string& value) {
    entries.push_back(std::string(name) + "=" + value.substr(0, value.find('\0')));
  };
  add(kPathVariable, mail.path);
  add(kFromVariable, mail.from);
  add(kSubjectVariable, mail.subject);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts `argv` in a new process group with the default signal mask and
// dispositions (the client blocks its stop signals), standard input from
// /dev/null. 0 or the errno.
int Spawn(std::vector<std::string> argv, std::vector<std::string> environment, pid_t& pid) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return ENOMEM;
  sigset_t none;
  sigemptyset(&none);
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&stops, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &stops);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> env = Pointers(environment);
  const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  return status;
}

}  // namespace

NewMailCommand::NewMailCommand(std::vector<std::string> argv, Say say, int timeLimitMs)
    : argv_(std::move(argv)),
      say_(std::move(say)),
      timeLimitMs_(timeLimitMs),
      closeFd_(::eventfd(0, EFD_CLOEXEC)) {}

NewMailCommand::~NewMailCommand() {
  if (closeFd_ >= 0) {
    const std::uint64_t one = 1;
    // Without the signal the watchers end at their time limits.
    static_cast<void>(::write(closeFd_, &one, sizeof one));
  }
  std::list<Watch> watches;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    watches.swap(watches_);
  }
  for (Watch& watch : watches) watch.thread.join();
  if (closeFd_ >= 0) ::close(closeFd_);
}

void NewMailCommand::Run(const StoredMailNotice& mail) {
  pid_t pid = 0;
  const int failed = Spawn(argv_, MailEnvironment(mail), pid);
  if (failed != 0) {
    say_("the on-new-mail command " + argv_[0] + " could not be started: " + std::strerror(failed));
    return;
  }
  const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto it = watches_.begin(); it != watches_.end();) {
    if (it->done) {
      it->thread.join();
      it = watches_.erase(it);
    } else {
      ++it;
    }
  }
  Watch& watch = watches_.emplace_back();
  watch.thread = std::thread([this, pid, pidFd, &watch] { Await(pid, pidFd, watch); });
}

// Waits for the run's end, its time limit or the destructor; the last two
// end its whole process group.
void NewMailCommand::Await(pid_t pid, int pidFd, Watch& watch) {
  bool killed = false;
  if (pidFd >= 0) {
    pollfd fds[] = {{pidFd, POLLIN, 0}, {closeFd_, POLLIN, 0}};
    int ready = 0;
    do {
      ready = ::poll(fds, closeFd_ >= 0 ? 2 : 1, timeLimitMs_);
    } while (ready < 0 && errno == EINTR);
    if ((fds[0].revents & POLLIN) == 0) {
      killed = ready == 0;
      ::killpg(pid, ready == 0 ? SIGKILL : SIGTERM);
    }
    ::close(pidFd);
  }
  Report(WaitFor(pid), killed);
  watch.done = true;
}

void NewMailCommand::Report(int status, bool killed) {
  const std::string command = "the on-new-mail command " + argv_[0];
  if (killed) {
    say_(command + " ran longer than " + std::to_string(timeLimitMs_ / 1000) +
         " s and was stopped");
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    say_(command + " ended with exit status " + std::to_string(WEXITSTATUS(status)));
  } else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM) {
    say_(command + " was ended by signal " + std::to_string(WTERMSIG(status)));
  }
}

}  // namespace orv
