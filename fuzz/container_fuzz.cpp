// Feeds arbitrary bytes to the SM container reader. Every part it accepts
// must hold exactly the bytes its record claims.
#include <cstddef>
#include <cstdint>

#include "base/ReadAll.h"
#include "platform/LogSink.h"
#include "transport/Container.h"
#include "transport/StreamBuffer.h"

// The log's lines are dropped instead of slowing every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orv::StreamBuffer body(2048);
  body.Write(data, static_cast<int>(size));
  orv::Response response;
  const orv::Result result = orv::readContainer(body, response);
  if (result != orv::S_OK && (!response.parts.empty() || response.result == orv::S_OK)) {
    __builtin_trap();  // a failure must leave nothing that looks usable
  }
  for (orv::PartRecord& part : response.parts) {
    if (part.data == nullptr || orv::ReadAll(*part.data).size() != part.length) __builtin_trap();
  }
  return 0;
}
