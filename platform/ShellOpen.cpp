#include "platform/ShellOpen.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/UrlText.h"

extern char** environ;

namespace orv {
namespace {

// Starts xdg-open with a clean signal mask. Only async-signal-safe work
// happens here: it runs in the intermediate child of a fork.
int SpawnOpener(char* const argv[]) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return -1;
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return failed;
}

bool WaitForExit(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// A double fork: the intermediate child starts xdg-open and exits at once,
// so xdg-open is re-parented and reaped by init while we only wait for the
// short-lived intermediate.
bool OpenUrl(const std::string& url) {
  if (!IsWebUrl(url)) return false;
  std::string program = "xdg-open";
  std::string argument = url;
  char* const argv[] = {program.data(), argument.data(), nullptr};
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) ::_exit(SpawnOpener(argv) == 0 ? 0 : 127);
  return WaitForExit(child);
}

}  // namespace orv
