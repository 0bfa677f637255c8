#include "service/mail/SendmailProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "service/base/UniqueFd.h"

extern char** environ;

namespace orv::service {
namespace {

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace

Result RunSendmail(const std::string& path, const std::string& sender,
                   const std::vector<std::string>& recipients, const std::string& message,
                   std::string& failure) {
  std::vector<std::string> words = {path, "-i", "-f", sender, "--"};
  words.insert(words.end(), recipients.begin(), recipients.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    failure = std::string("no pipe: ") + std::strerror(errno);
    return E_FAIL;
  }
  UniqueFd readEnd(pipeFds[0]);
  UniqueFd writeEnd(pipeFds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, readEnd.Get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  readEnd.Reset();
  if (spawned != 0) {
    failure = "cannot start " + path + ": " + std::strerror(spawned);
    return E_FAIL;
  }
  // A program that stops reading early fails the write (SIGPIPE is
  // ignored); its exit status tells whether it took the message.
  const bool written = WriteAll(writeEnd.Get(), message);
  writeEnd.Reset();
  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != child) {
    failure = std::string("lost the program: ") + std::strerror(errno);
    return E_FAIL;
  }
  if (WIFSIGNALED(status)) {
    failure = path + " ended by signal " + std::to_string(WTERMSIG(status));
    return E_FAIL;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    failure = path + " exited with status " + std::to_string(WEXITSTATUS(status));
    return E_FAIL;
  }
  if (!written) {
    failure = path + " did not read the whole message";
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace orv::service
