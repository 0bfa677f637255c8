// Small helpers shared by the transport tests: building byte strings,
// filling streams, reading the log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"
#include "transport/StreamBuffer.h"

namespace orv::test {

// Builds big-endian byte strings for hand-written containers.
class Bytes {
 public:
  Bytes& u16(std::uint16_t v) {
    text_.push_back(static_cast<char>(v >> 8));
    text_.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    return u16(static_cast<std::uint16_t>(v));
  }
  Bytes& raw(std::string_view text) {
    text_.append(text);
    return *this;
  }
  // A part header followed by its data.
  Bytes& part(std::uint16_t type, std::uint16_t compressed, std::string_view data) {
    u16(type).u16(compressed).u16(0).u32(static_cast<std::uint32_t>(data.size()));
    return raw(data);
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

inline std::unique_ptr<StreamBuffer> BufferOf(std::string_view bytes, int blockSize = 2048) {
  auto buffer = std::make_unique<StreamBuffer>(blockSize);
  buffer->Write(bytes.data(), static_cast<int>(bytes.size()));
  return buffer;
}

inline std::string LogOf(const std::string& directory) {
  std::string content;
  (void)ReadWholeFile(directory + "log.txt", content);  // a file not written yet is empty
  return content;
}

// Deterministic bytes that do not compress to nothing.
inline std::string Pattern(std::size_t size, unsigned seed = 1) {
  std::string out(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

}  // namespace orv::test
