#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/Clock.h"
#include "platform/LocalSocket.h"
#include "platform/LocalSocketServer.h"

namespace orv {
namespace {

// A message travels as one line "MESSAGE WPARAM LPARAM\n" in decimal; the
// running copy answers "ok\n" once it has handled it.
constexpr std::size_t kLineLimit = 64;
constexpr char kAnswer[] = "ok\n";
constexpr std::int64_t kRetryPauseMs = 50;

// Reads up to a line end; each read waits at most `waitMs`, and the line
// has at most kLineLimit bytes. Stops early when `wakeFd` (if not -1)
// becomes readable. False when no whole line came.
bool ReadLine(int fd, int wakeFd, std::int64_t waitMs, std::string& line) {
  line.clear();
  while (line.size() < kLineLimit) {
    pollfd entries[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = ::poll(entries, wakeFd >= 0 ? 2 : 1, static_cast<int>(waitMs));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (entries[1].revents & POLLIN) != 0) return false;
    char buffer[kLineLimit];
    const ssize_t got = ::recv(fd, buffer, kLineLimit - line.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    line.append(buffer, static_cast<std::size_t>(got));
    const auto end = line.find('\n');
    if (end != std::string::npos) {
      line.resize(end);
      return true;
    }
  }
  return false;
}

template <class Number>
bool TakeNumber(std::string_view& text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool ParseMessage(std::string_view text, InstanceMessage& message) {
  if (!TakeNumber(text, message.message) || text.empty() || text[0] != ' ') return false;
  text.remove_prefix(1);
  if (!TakeNumber(text, message.wParam) || text.empty() || text[0] != ' ') return false;
  text.remove_prefix(1);
  return TakeNumber(text, message.lParam) && text.empty();
}

std::string FormatMessage(const InstanceMessage& message) {
  return std::to_string(message.message) + " " + std::to_string(message.wParam) + " " +
         std::to_string(message.lParam) + "\n";
}

// The running copy binds its socket right after taking the lock, so a
// start that comes in between finds no socket yet (or the one a killed copy
// left) for a moment.
int ConnectToRunning(const sockaddr_un& address) {
  for (std::int64_t waited = 0;; waited += kRetryPauseMs) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
      return fd;
    }
    const int error = errno;
    ::close(fd);
    if ((error != ENOENT && error != ECONNREFUSED) || waited >= SingleInstance::kConnectTryMs) {
      return -1;
    }
    Clock().SleepMs(kRetryPauseMs);
  }
}

void SendToRunning(const std::string& socketPath, const InstanceMessage& message) {
  sockaddr_un address;
  if (!LocalSocketAddress(socketPath, address)) return;
  const int fd = ConnectToRunning(address);
  if (fd < 0) return;
  std::string answer;
  if (SendAll(fd, FormatMessage(message))) {
    ReadLine(fd, -1, SingleInstance::kAnswerWaitMs, answer);
  }
  ::close(fd);
}

}  // namespace

Result SingleInstance::Claim(const std::string& directory, const std::string& name,
                             const InstanceMessage& toRunning, Handler handler,
                             std::unique_ptr<SingleInstance>& instance) {
  const std::string socketPath = directory + name;
  sockaddr_un address;
  if (!LocalSocketAddress(socketPath, address)) return E_INVALIDARG;
  const int lockFd =
      ::open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) return E_ACCESSDENIED;
  if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(lockFd);
    if (error != EWOULDBLOCK) return E_FAIL;
    SendToRunning(socketPath, toRunning);
    return E_ALREADY_RUNNING;
  }
  // We hold the lock, so a socket file there was left by a copy that ended
  // and the server may replace it.
  instance.reset(new SingleInstance(lockFd, std::move(handler)));
  const Result opened = LocalSocketServer::Open(
      socketPath,
      [raw = instance.get()](int connection, int wakeFd) { raw->Serve(connection, wakeFd); },
      instance->server_);
  if (opened != S_OK) {
    instance.reset();
    return E_FAIL;
  }
  return S_OK;
}

SingleInstance::SingleInstance(int lockFd, Handler handler)
    : lockFd_(lockFd), handler_(std::move(handler)) {}

SingleInstance::~SingleInstance() {
  // The socket goes while we still hold the lock, so that it can never be
  // the socket of the copy that takes the lock next.
  server_.reset();
  ::close(lockFd_);
}

void SingleInstance::Serve(int connection, int wakeFd) {
  std::string line;
  InstanceMessage message;
  // Only processes of this user may send: the directory should already keep
  // everyone else out, but the socket does not rely on it.
  if (!PeerIsThisUser(connection) || !ReadLine(connection, wakeFd, kAnswerWaitMs, line) ||
      !ParseMessage(line, message)) {
    return;
  }
  if (handler_) handler_(message);
  // The later start only waits for the answer; one that went away needs none.
  static_cast<void>(SendAll(connection, kAnswer));
}

}  // namespace orv
