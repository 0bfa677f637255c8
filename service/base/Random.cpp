/*
 * Collects bytes from getrandom into a local buffer and hands them over when complete, so a
 * failure leaves `out` untouched.
 */
#include "service/base/Random.h"

#include <sys/random.h>

#include <cerrno>

namespace orv::service {

Result RandomBytes(std::size_t count, std::string& out) {
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t n = ::getrandom(bytes.data() + filled, count - filled, 0);
    // A signal may interrupt the call before it delivers anything; that is no failure.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return E_FAIL;
    // The kernel may return fewer bytes than asked for, so the loop continues behind those already
    // filled.
    filled += static_cast<std::size_t>(n);
  }
  out = std::move(bytes);
  return S_OK;
}

Result RandomHex(std::size_t count, std::string& out) {
  std::string bytes;
  const Result result = RandomBytes(count, bytes);
  if (result != S_OK) return result;
  out = ToHex(bytes);
  return S_OK;
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    // A negative char would give a negative index after the shift. 0xa7 becomes "a7".
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0f]);
  }
  return out;
}

}  // namespace orv::service
