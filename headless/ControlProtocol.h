// What orvantide-ctl and the running orvantided say to each other over the
// control socket, and the exit codes of the control command.
//
// The socket is "orvantided.sock" in the program directory (mode 0600,
// only processes of the same user are served). A request is a list of
// items, each a kind letter, its text and a NUL byte: "j" asks for JSON
// output, "a" is one argument of the command line, "i" one line read from
// standard input (a password); the client then shuts its sending side. The
// answer is the exit code in decimal, a line end and the output text; the
// running client closes the connection after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::control {

inline constexpr char kSocketName[] = "orvantided.sock";

// Exit codes of orvantide-ctl (sysexits.h where one fits).
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;        // a wrong command line
inline constexpr int kExitRefused = 65;     // a value breaks a rule of its screen (EX_DATAERR)
inline constexpr int kExitService = 69;     // the service refused, could not be reached, or an
                                            // exchange still runs (EX_UNAVAILABLE)
inline constexpr int kExitLocalFile = 74;   // a file of the client could not be written (EX_IOERR)
inline constexpr int kExitNotRunning = 75;  // no client runs for the directory (EX_TEMPFAIL)
inline constexpr int kExitProtocol = 76;    // the answer broke off (EX_PROTOCOL)
inline constexpr int kExitNoPermission = 77;  // the socket refused this user (EX_NOPERM)

// Limits of a request: what a command line and two passwords need.
inline constexpr std::size_t kRequestLimit = 65536;
inline constexpr std::size_t kItemLimit = 64;
// The answer's limit (a list of mailboxes fits many times).
inline constexpr std::size_t kAnswerLimit = 1 << 20;

struct Request {
  bool json = false;
  std::vector<std::string> args;
  std::vector<std::string> input;
};

std::string SocketPath(const std::string& programDirectory);

std::string EncodeRequest(const Request& request);
// False for bytes that are no request within the limits.
[[nodiscard]] bool DecodeRequest(std::string_view bytes, Request& request);

std::string EncodeAnswer(int exitCode, const std::string& text);
// False when the bytes hold no exit code line.
[[nodiscard]] bool DecodeAnswer(std::string_view bytes, int& exitCode, std::string& text);

}  // namespace orv::control
