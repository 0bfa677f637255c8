// Feeds arbitrary bytes to the session's response reader in pieces of up
// to 1024 bytes, as the socket delivers them, then parses a complete body
// as a container. The first two input bytes choose the piece sizes.
#include <cstddef>
#include <cstdint>

#include "platform/LogSink.h"
#include "transport/Container.h"
#include "transport/ResponseAssembler.h"

// The log's lines are dropped instead of slowing every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::uint32_t seed = (static_cast<std::uint32_t>(data[0]) << 8) | data[1];
  data += 2;
  size -= 2;
  orv::ResponseAssembler assembler;
  using Progress = orv::ResponseAssembler::Progress;
  Progress progress = assembler.progress();
  for (std::size_t at = 0; at < size;) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t piece = 1 + (seed >> 16) % 1024;
    const std::size_t count = piece < size - at ? piece : size - at;
    progress = assembler.Feed(data + at, static_cast<int>(count));
    at += count;
  }
  if (progress == Progress::kFailed && assembler.failure() == orv::S_OK) __builtin_trap();
  std::unique_ptr<orv::StreamBuffer> body = assembler.TakeBody();
  if ((body != nullptr) != (progress == Progress::kComplete)) __builtin_trap();
  if (body) {
    orv::Response response;
    (void)orv::readContainer(*body, response);  // any answer will do: the target looks for crashes
  }
  return 0;
}
