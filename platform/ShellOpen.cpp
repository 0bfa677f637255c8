#include "platform/ShellOpen.h"

#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace orv {
namespace {

bool HasPrefixIgnoringCase(const std::string& text, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  return text.size() >= length && ::strncasecmp(text.c_str(), prefix, length) == 0;
}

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

bool IsWebUrl(const std::string& url) {
  std::size_t schemeLength = 0;
  if (HasPrefixIgnoringCase(url, "http://")) schemeLength = 7;
  if (HasPrefixIgnoringCase(url, "https://")) schemeLength = 8;
  if (schemeLength == 0 || url.size() == schemeLength) return false;
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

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
