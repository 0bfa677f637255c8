#include "service/net/HttpRequest.h"

#include <algorithm>

namespace orv::service {
namespace {

bool IsTokenChar(char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f;
  });
}

bool Fail(HttpFailure& failure, int status, std::string what) {
  failure.status = status;
  failure.what = std::move(what);
  return false;
}

bool ParseRequestLine(std::string_view line, HttpRequest& out, HttpFailure& failure) {
  const std::size_t first = line.find(' ');
  const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
    return Fail(failure, 400, "http: malformed request line");
  }
  out.method = std::string(line.substr(0, first));
  out.target = std::string(line.substr(first + 1, second - first - 1));
  out.version = std::string(line.substr(second + 1));
  if (!IsToken(out.method) || out.target.empty() || HasControl(out.target)) {
    return Fail(failure, 400, "http: malformed request line");
  }
  if (out.version != "HTTP/1.1" && out.version != "HTTP/1.0") {
    return Fail(failure, 505, "http: unsupported version '" + out.version + "'");
  }
  return true;
}

bool ParseHeaderLine(std::string_view line, HttpRequest& out, HttpFailure& failure) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
    return Fail(failure, 400, "http: malformed header line");
  }
  const std::string_view value = Trim(line.substr(colon + 1));
  if (HasControl(value)) return Fail(failure, 400, "http: control character in a header value");
  out.headers.push_back({Lower(line.substr(0, colon)), std::string(value)});
  return true;
}

}  // namespace

const std::string* HttpRequest::Find(std::string_view lowerName) const {
  for (const HttpHeader& header : headers) {
    if (header.name == lowerName) return &header.value;
  }
  return nullptr;
}

std::size_t HttpRequest::Count(std::string_view lowerName) const {
  return static_cast<std::size_t>(std::count_if(
      headers.begin(), headers.end(), [&](const HttpHeader& h) { return h.name == lowerName; }));
}

bool ParseHttpHead(std::string_view head, const HttpLimits& limits, HttpRequest& out,
                   HttpFailure& failure) {
  std::size_t end = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, end);
  if (requestLine.size() > limits.maxRequestLine) {
    return Fail(failure, 414,
                "http: request line exceeds " + std::to_string(limits.maxRequestLine) + " bytes");
  }
  if (!ParseRequestLine(requestLine, out, failure)) return false;
  while (end != std::string_view::npos) {
    const std::size_t start = end + 2;
    end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, end == head.npos ? head.npos : end - start);
    if (out.headers.size() >= limits.maxHeaders) {
      return Fail(failure, 431,
                  "http: more than " + std::to_string(limits.maxHeaders) + " headers");
    }
    if (!ParseHeaderLine(line, out, failure)) return false;
  }
  return true;
}

}  // namespace orv::service
