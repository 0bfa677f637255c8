// orvantide-ctl: drives the running orvantided through its control socket
// in the program directory, with the same procedures, checks and messages
// as the window's screens. The exit code tells the kind of failure
// (headless/ControlProtocol.h); 75 when no client runs there.
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "headless/ControlCommands.h"
#include "headless/ControlProtocol.h"
#include "platform/LocalSocket.h"
#include "platform/ProgramDirectory.h"
#include "platform/SecretInput.h"

namespace orv::control {
namespace {

constexpr char kProgram[] = "orvantide-ctl";

// `command` holds the command word first and its arguments after it, as they are sent to the
// client.
struct Options {
  std::string dir;
  bool json = false;
  std::vector<std::string> command;
};

// Returns the code it was given, so that a caller can print and return, or print and set its exit
// code, in one expression.
int Fail(int code, const std::string& message) {
  std::cerr << kProgram << ": " << message << std::endl;
  return code;
}

// True with `options` filled; false with the exit code (0 after --help).
bool Parse(int argc, char** argv, Options& options, int& exitCode) {
  CLI::App app{
      "Controls the running Orvantide client without a window (orvantided).\n"
      "  orvantide-ctl [--dir DIR] [--json] COMMAND [ARGS...]\n\n"
      "Commands:\n" +
          CommandList(),
      kProgram};
  app.add_option("--dir", options.dir,
                 "the running client's directory (default: the directory of this program)");
  app.add_flag("--json", options.json, "print the answer as one JSON object");
  // Parsing stops at the first word that is not an option of this program, and the rest stays in
  // remaining(). So --dir and --json count only before the command; after it they are passed on as
  // the command's own arguments.
  app.prefix_command();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // exit() prints the help or the error. It gives 0 for --help, and its other values are folded
    // into the one code for wrong usage.
    exitCode = app.exit(error) == 0 ? 0 : kExitUsage;
    return false;
  }
  options.command = app.remaining();
  // An unknown command is refused here, before any connection is made. Main relies on this check
  // when it dereferences FindCommand's result and takes the first word.
  if (options.command.empty() || FindCommand(options.command.front()) == nullptr) {
    exitCode = Fail(kExitUsage, options.command.empty()
                                    ? "no command; see --help"
                                    : "no command \"" + options.command.front() + "\"; see --help");
    return false;
  }
  // The directory can still be empty after this; Main refuses that. The emptiness test in the next
  // step also guards back(), which must not be called on an empty string.
  if (options.dir.empty()) options.dir = ProgramDirectory();
  if (!options.dir.empty() && options.dir.back() != '/') options.dir += '/';
  return true;
}

// The connected socket, or -1 with the exit code.
int Connect(const std::string& dir, int& exitCode) {
  sockaddr_un address;
  if (!LocalSocketAddress(SocketPath(dir), address)) {
    exitCode = Fail(kExitUsage, "the directory's path is too long for its control socket");
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
    return fd;
  }
  // close() may overwrite errno, so the reason is saved first.
  const int error = errno;
  if (fd >= 0) ::close(fd);
  // Only a refused permission gets its own code. Other errors, such as a missing socket file or
  // one nobody listens on, are told as a client that is not running.
  exitCode = error == EACCES || error == EPERM
                 ? Fail(kExitNoPermission, "the control socket in " + dir + " is not this user's")
                 : Fail(kExitNotRunning,
                        "the client is not running in " + dir + " (start orvantided first)");
  return -1;
}

// One connection carries one request and one answer. The exit code comes from Connect when that
// fails, otherwise from the decoded answer.
int Exchange(const Options& options, const Request& request) {
  int exitCode = 0;
  const int fd = Connect(options.dir, exitCode);
  if (fd < 0) return exitCode;
  std::string answer;
  // Closing the write half marks the end of the request for the client, while the answer can still
  // be read from the same socket.
  const bool sent = SendAll(fd, EncodeRequest(request)) && ::shutdown(fd, SHUT_WR) == 0;
  // The limit is tested before each read, so the text can pass it by at most one buffer, and an
  // endless answer cannot fill the memory.
  while (sent && answer.size() <= kAnswerLimit) {
    char buffer[4096];
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    // Both the end of the stream and a read error stop the loop. Whether the answer is whole is
    // decided by DecodeAnswer below.
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  std::string text;
  if (!sent || !DecodeAnswer(answer, exitCode, text)) {
    return Fail(kExitProtocol, "the client's answer broke off");
  }
  (exitCode == kExitOk || options.json ? std::cout : std::cerr) << text << std::flush;
  return exitCode;
}

int Main(int argc, char** argv) {
  Options options;
  int exitCode = 0;
  if (!Parse(argc, argv, options, exitCode)) return exitCode;
  if (options.dir.empty()) return Fail(kExitUsage, "the program directory is unknown; give --dir");
  Request request;
  request.json = options.json;
  request.args = options.command;
  const Command& command = *FindCommand(options.command.front());
  const std::vector<std::string> words(options.command.begin() + 1, options.command.end());
  // Input is asked for before connecting, so the socket is not held open while the user types. A
  // command that reads no input gets an empty list of prompts.
  for (const char* prompt :
       ReadsInput(command, words) ? command.inputPrompts : std::vector<const char*>{}) {
    std::string line;
    // A line that cannot be read stays empty; the command's checks tell.
    if (!ReadSecretLine(prompt, line)) break;
    request.input.push_back(line);
  }
  return Exchange(options, request);
}

}  // namespace
}  // namespace orv::control

int main(int argc, char** argv) { return orv::control::Main(argc, argv); }
