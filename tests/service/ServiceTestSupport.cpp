/*
 * Plays the client for the service tests over real loopback connections and reads back what the
 * service logged. A request starts as an XML document from BuildSessionRequest(), becomes
 * container bytes in Serialise() and gets its HTTP head in ClientPost(). Post() does the last two
 * steps, sends the result over a fresh TestSocket, reads the answer to its end and parses it into
 * an Exchange, from which ResponseText() picks single fields. The socket's reads all go through
 * ReadByte(), which keeps a closed connection apart from a silent one.
 */
#include "ServiceTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "transport/Container.h"
#include "transport/StreamBuffer.h"

namespace orv::service::test {

TestSocket::TestSocket(std::uint16_t port, const char* from, bool connectNow) : port_(port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in source{};
  // The source address decides which peer the service sees; the port stays 0, so the kernel
  // chooses it. If the bind fails the socket is dropped, and Connect() then reports false.
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &source.sin_addr);
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (connectNow) Connect();
}

bool TestSocket::Connect() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connected_ =
      fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  return connected_;
}

TestSocket::~TestSocket() {
  if (fd_ >= 0) ::close(fd_);
}

bool TestSocket::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the service into a false result instead of a signal that would end the test
    // program.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void TestSocket::ShutdownWrite() { ::shutdown(fd_, SHUT_WR); }

// Returns a byte as 0 to 255, -1 when the connection was closed or failed, and -2 when nothing
// came in time. The time limit applies to each wait for data, not to a whole answer.
int TestSocket::ReadByte(int timeoutMs) {
  if (buffered_.empty()) {
    pollfd fd = {fd_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return -2;
    char piece[4096];
    const ssize_t n = ::recv(fd_, piece, sizeof(piece), 0);
    if (n <= 0) return -1;
    buffered_.assign(piece, static_cast<std::size_t>(n));
  }
  // Without the unsigned type a byte 0xff would come back as -1 and look like a closed connection.
  const auto byte = static_cast<unsigned char>(buffered_.front());
  buffered_.erase(0, 1);
  return byte;
}

// Ends at the close or after a silence of `timeoutMs`, and the result does not tell which.
std::string TestSocket::ReadAll(int timeoutMs) {
  std::string all;
  for (int byte = ReadByte(timeoutMs); byte >= 0; byte = ReadByte(timeoutMs)) {
    all.push_back(static_cast<char>(byte));
  }
  return all;
}

// Drops the newline but keeps a carriage return before it. On false, `line` holds the unfinished
// rest.
bool TestSocket::ReadLine(std::string& line, int timeoutMs) {
  line.clear();
  for (int byte = ReadByte(timeoutMs); byte >= 0; byte = ReadByte(timeoutMs)) {
    if (byte == '\n') return true;
    line.push_back(static_cast<char>(byte));
  }
  return false;
}

bool TestSocket::ClosedByPeer(int timeoutMs) {
  // Data still on its way is skipped, so an answer sent before the close does no harm.
  for (int byte = ReadByte(timeoutMs); byte != -2; byte = ReadByte(timeoutMs)) {
    if (byte == -1) return true;
  }
  return false;
}

// A byte that does arrive is consumed, and a closed connection does not count as silent.
bool TestSocket::Silent(int timeoutMs) { return ReadByte(timeoutMs) == -2; }

HttpAnswer ParseHttpAnswer(const std::string& raw) {
  HttpAnswer answer;
  const std::size_t blank = raw.find("\r\n\r\n");
  // The prefix has 9 characters, so the status starts at offset 9: "HTTP/1.1 503 ..." gives 503.
  // An answer without a complete head is returned with no field set.
  if (blank == std::string::npos || raw.compare(0, 9, "HTTP/1.1 ") != 0) return answer;
  answer.status = std::atoi(raw.c_str() + 9);
  answer.head = raw.substr(0, blank);
  answer.body = raw.substr(blank + 4);
  return answer;
}

std::string ClientPost(std::uint16_t port, const std::string& body, const std::string& cookie) {
  const std::string authority = "127.0.0.1:" + std::to_string(port);
  std::string text = "POST http://" + authority + "/mxml.groovy HTTP/1.1\r\n";
  text += "Accept: */*\r\nHost: " + authority + "\r\n";
  if (!cookie.empty()) text += "Cookie: JSESSIONID=" + cookie + "\r\n";
  text += "Cache-Control: no-cache\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return text + body;
}

void BuildSessionRequest(Request& request, const char* operation,
                         const std::vector<std::pair<std::string, std::string>>& fields) {
  // Builds `<mxml version="2.0"><request operation="...">` with one child element per field, in
  // the order given. The document owns all elements.
  tinyxml2::XMLElement* mxml = request.document.NewElement("mxml");
  mxml->SetAttribute("version", "2.0");
  request.document.InsertEndChild(mxml);
  tinyxml2::XMLElement* element = request.document.NewElement("request");
  element->SetAttribute("operation", operation);
  mxml->InsertEndChild(element);
  for (const auto& [name, text] : fields) {
    tinyxml2::XMLElement* field = request.document.NewElement(name.c_str());
    field->SetText(text.c_str());
    element->InsertEndChild(field);
  }
}

std::string Serialise(Request& request) {
  std::unique_ptr<StreamBuffer> body;
  // A failure gives an empty string, which Post() would send as an empty body.
  if (serialiseRequest(request, body) != S_OK) return std::string();
  std::string bytes(static_cast<std::size_t>(body->size()), '\0');
  body->Read(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

void Post(std::uint16_t port, Request& request, const std::string& cookie, Exchange& out) {
  TestSocket socket(port);
  socket.Send(ClientPost(port, Serialise(request), cookie));
  out.http = ParseHttpAnswer(socket.ReadAll());
  StreamBuffer body(2048);
  body.Write(out.http.body.data(), static_cast<int>(out.http.body.size()));
  // The body is read as a container only after a 200; otherwise `parsed` is false and the response
  // is left as it was passed in.
  out.parsed = out.http.status == 200 && readContainer(body, out.response) == S_OK;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> FaultLines(const std::string& logPath) {
  std::vector<std::string> faults;
  std::istringstream lines(ReadFile(logPath));
  for (std::string line; std::getline(lines, line);) {
    if (line.find(" fault: ") != std::string::npos) faults.push_back(line);
  }
  return faults;
}

std::string ResponseText(const Response& response, const char* name) {
  const tinyxml2::XMLElement* mxml = response.document.FirstChildElement("mxml");
  const tinyxml2::XMLElement* answer = mxml ? mxml->FirstChildElement("response") : nullptr;
  const tinyxml2::XMLElement* element = answer ? answer->FirstChildElement(name) : nullptr;
  // Keeps a missing element apart from one that is present but empty, which gives "".
  if (element == nullptr) return "<none>";
  return element->GetText() != nullptr ? element->GetText() : "";
}

}  // namespace orv::service::test
