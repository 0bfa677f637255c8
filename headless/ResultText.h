// A result code as a person reads it in a line of the headless client: the
// service's codes in decimal, the client's and the system's in hexadecimal,
// and what the code means in words with the code in brackets.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ResultCodes.h"

namespace orv {

// "405", "0xfac03208".
std::string ResultText(Result code);
// "0x8022".
std::string HexText(std::uint32_t value);
// "the password is wrong (405)", "the service could not be reached
// (0xfac03208)"; a code without words of its own reads "it failed (...)".
std::string FailureText(Result code);

}  // namespace orv
