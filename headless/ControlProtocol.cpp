#include "headless/ControlProtocol.h"

#include <charconv>

namespace orv::control {

std::string SocketPath(const std::string& programDirectory) {
  return programDirectory + kSocketName;
}

std::string EncodeRequest(const Request& request) {
  std::string bytes;
  auto item = [&bytes](char kind, const std::string& text) {
    bytes += kind;
    bytes += text;
    bytes += '\0';
  };
  if (request.json) item('j', "");
  for (const std::string& arg : request.args) item('a', arg);
  for (const std::string& line : request.input) item('i', line);
  return bytes;
}

bool DecodeRequest(std::string_view bytes, Request& request) {
  request = Request{};
  if (bytes.size() > kRequestLimit) return false;
  std::size_t items = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    if (end == std::string_view::npos || end == 0 || ++items > kItemLimit) return false;
    const std::string text(bytes.substr(1, end - 1));
    switch (bytes[0]) {
      case 'j':
        if (!text.empty()) return false;
        request.json = true;
        break;
      case 'a':
        request.args.push_back(text);
        break;
      case 'i':
        request.input.push_back(text);
        break;
      default:
        return false;
    }
    bytes.remove_prefix(end + 1);
  }
  return true;
}

std::string EncodeAnswer(int exitCode, const std::string& text) {
  return std::to_string(exitCode) + "\n" + text;
}

bool DecodeAnswer(std::string_view bytes, int& exitCode, std::string& text) {
  const std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return false;
  const auto parsed = std::from_chars(bytes.data(), bytes.data() + end, exitCode);
  if (parsed.ec != std::errc() || parsed.ptr != bytes.data() + end || exitCode < 0 ||
      exitCode > 255) {
    return false;
  }
  text.assign(bytes.substr(end + 1));
  return true;
}

}  // namespace orv::control
