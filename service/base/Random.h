// Unpredictable bytes from the kernel (getrandom), for session ids and salts.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ResultCodes.h"

namespace orv::service {

// Fills `out` with `count` random bytes. E_FAIL when the kernel gives none.
Result RandomBytes(std::size_t count, std::string& out);
// `count` random bytes as 2 * count lower-case hexadecimal digits.
Result RandomHex(std::size_t count, std::string& out);
// Lower-case hexadecimal digits of arbitrary bytes.
std::string ToHex(std::string_view bytes);

}  // namespace orv::service
