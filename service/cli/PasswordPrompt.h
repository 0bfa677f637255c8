// Getting a password for `user add` and `user passwd` without putting it on
// the command line: asked twice without echo on a terminal, else read as
// one line from standard input.
#pragma once

#include <string>

#include "service/cli/Console.h"

namespace orv::service {

// False with `error` set when no password could be read, it is empty, or
// the two entries differ. `missing` is the error for an empty standard
// input.
[[nodiscard]] bool ReadPassword(
    Console& console, std::string& password, std::string& error,
    const char* missing = "no password on standard input (or use --password)");

}  // namespace orv::service
