// Reading a password from standard input, never from the command line
// (where every user of the machine could read it).
#pragma once

#include <string>

namespace orv {

// Reads one line of standard input without its line end (and a CR before
// it). On a terminal `prompt` is written to standard error first and the
// typed characters are not echoed. False when no line could be read.
bool ReadSecretLine(const std::string& prompt, std::string& line);

}  // namespace orv
