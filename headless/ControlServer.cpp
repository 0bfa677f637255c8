#include "headless/ControlServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/LocalSocket.h"

namespace orv::control {

namespace {

// The request's bytes up to the client's end of sending, within the limit.
bool ReadRequest(int connection, int wakeFd, std::string& bytes) {
  bytes.clear();
  for (;;) {
    pollfd entries[2] = {{connection, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = ::poll(entries, 2, Server::kReadWaitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (entries[1].revents & POLLIN) != 0) return false;
    char buffer[4096];
    const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > kRequestLimit) return false;
  }
}

}  // namespace

Result Server::Open(const std::string& programDirectory, Handler handler,
                    std::unique_ptr<Server>& server) {
  std::unique_ptr<Server> made(new Server(std::move(handler)));
  const Result opened = LocalSocketServer::Open(
      SocketPath(programDirectory),
      [raw = made.get()](int connection, int wakeFd) { raw->Serve(connection, wakeFd); },
      made->socket_);
  if (opened == S_OK) server = std::move(made);
  return opened;
}

void Server::Serve(int connection, int wakeFd) {
  // The file's mode keeps other users out; the socket does not rely on it.
  if (!PeerIsThisUser(connection)) {
    static_cast<void>(SendAll(connection, EncodeAnswer(kExitNoPermission,
                                                       "only the user who runs the client may "
                                                       "control it\n")));  // nothing more to do
    return;
  }
  std::string bytes;
  Request request;
  if (!ReadRequest(connection, wakeFd, bytes) || !DecodeRequest(bytes, request)) {
    static_cast<void>(SendAll(connection, EncodeAnswer(kExitProtocol, "the request broke off\n")));
    return;
  }
  const Reply reply = handler_(request);
  // A client that went away no longer waits for the answer.
  static_cast<void>(
      SendAll(connection, EncodeAnswer(reply.exitCode(), reply.Render(request.json))));
}

}  // namespace orv::control
