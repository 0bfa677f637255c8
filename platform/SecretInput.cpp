/*
 * Reads lines from standard input, with a scoped object holding terminal echo off while a secret
 * is typed.
 */
#include "platform/SecretInput.h"

#include <unistd.h>

#include <iostream>

namespace orv {

TerminalEchoOff::TerminalEchoOff() {
  if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios quiet = saved_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // active_ stays false when either terminal call fails, so the destructor restores nothing then.
  active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
}

TerminalEchoOff::~TerminalEchoOff() {
  if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
}

bool ReadLineWithoutEnd(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool ReadSecretLine(const std::string& prompt, std::string& line) {
  if (::isatty(STDIN_FILENO) != 1) return ReadLineWithoutEnd(std::cin, line);
  std::cerr << prompt << std::flush;
  TerminalEchoOff quiet;
  const bool read = ReadLineWithoutEnd(std::cin, line);
  // The user's Enter was not echoed, so the line break is written here.
  std::cerr << "\n";
  return read;
}

}  // namespace orv
