// fuzz_cardtext: arbitrary bytes as a contact or calendar text of the
// service, into the card reader. What it reads is written again, and the
// written text always reads (a value or name word of odd bytes may read back
// differently: the dialect writes words and plain values as they are).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "protocol/pim/CardReader.h"
#include "protocol/pim/CardWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto objects = orv::ReadCardText(input);
  if (!objects) return 0;
  if (!orv::ReadCardText(orv::WriteCardText(*objects))) std::abort();
  return 0;
}
