// Reading a password from standard input, never from the command line
// (where every user of the machine could read it).
#pragma once

#include <termios.h>

#include <istream>
#include <string>

namespace orv {

// Turns the echo of the terminal on standard input off for its lifetime;
// nothing when standard input is no terminal.
class TerminalEchoOff {
 public:
  TerminalEchoOff();
  ~TerminalEchoOff();
  TerminalEchoOff(const TerminalEchoOff&) = delete;
  TerminalEchoOff& operator=(const TerminalEchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

// Reads one line of `in` without its line end (and a CR before it). False
// when no line could be read.
[[nodiscard]] bool ReadLineWithoutEnd(std::istream& in, std::string& line);

// Reads one line of standard input without its line end. On a terminal
// `prompt` is written to standard error first and the typed characters are
// not echoed. False when no line could be read.
[[nodiscard]] bool ReadSecretLine(const std::string& prompt, std::string& line);

}  // namespace orv
