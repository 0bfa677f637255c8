// The client side of the service tests: plain blocking sockets with
// bounded real-time waits, HTTP exchanges framed the way the client frames
// them, request documents built the way the client builds them, and the
// client's own container code for the bodies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "events/Request.h"
#include "events/Response.h"

namespace orv::service::test {

// A connected test socket. Reads wait at most `timeoutMs` of real time.
class TestSocket {
 public:
  // Connects from `from` (any 127.x address, so that tests can be several
  // peers), or only makes the socket when `connectNow` is false.
  explicit TestSocket(std::uint16_t port, const char* from = "127.0.0.1", bool connectNow = true);
  ~TestSocket();
  TestSocket(const TestSocket&) = delete;
  TestSocket& operator=(const TestSocket&) = delete;

  bool Connected() const { return connected_; }
  // Connects a socket made with `connectNow` false.
  bool Connect();
  bool Send(std::string_view bytes);
  void ShutdownWrite();
  // Everything until the peer closes (or the time-out).
  std::string ReadAll(int timeoutMs = 5000);
  // One line without its line feed; false on time-out or close.
  bool ReadLine(std::string& line, int timeoutMs = 5000);
  // Whether the peer closes the connection within the time.
  bool ClosedByPeer(int timeoutMs = 5000);
  // Whether nothing at all arrives within the time (connection stays open).
  bool Silent(int timeoutMs);

 private:
  int ReadByte(int timeoutMs);  // byte, -1 closed, -2 time-out

  int fd_ = -1;
  std::uint16_t port_;
  bool connected_ = false;
  std::string buffered_;
};

struct HttpAnswer {
  int status = 0;
  std::string head;
  std::string body;
};
HttpAnswer ParseHttpAnswer(const std::string& raw);

// The client's HTTP request for a container body, header lines in the
// client's order; `cookie` empty means no Cookie line.
std::string ClientPost(std::uint16_t port, const std::string& body, const std::string& cookie);

// <mxml version="2.0"><request operation="OP"> with `fields` as child
// elements holding text, as the session family writes them.
void BuildSessionRequest(Request& request, const char* operation,
                         const std::vector<std::pair<std::string, std::string>>& fields);
// The container bytes of `request`; serialising takes its parts, so once
// per request.
std::string Serialise(Request& request);

// One whole exchange: POST, read the answer, parse its container.
struct Exchange {
  HttpAnswer http;
  Response response;
  bool parsed = false;  // the body was a readable container
};
void Post(std::uint16_t port, Request& request, const std::string& cookie, Exchange& out);

// Lines of a service log that are fault lines.
std::vector<std::string> FaultLines(const std::string& logPath);
std::string ReadFile(const std::string& path);

// Text of mxml/response/NAME, or "<none>".
std::string ResponseText(const Response& response, const char* name);

}  // namespace orv::service::test
