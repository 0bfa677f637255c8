#include "service/PasswordPrompt.h"

#include <termios.h>
#include <unistd.h>

#include <istream>
#include <ostream>

namespace orv::service {
namespace {

// Turns terminal echo off for its lifetime.
class EchoOff {
 public:
  EchoOff() {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

bool ReadLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool Ask(Console& console, const char* prompt, std::string& line) {
  console.err << prompt << std::flush;
  EchoOff quiet;
  const bool read = ReadLine(console.in, line);
  console.err << "\n";
  return read;
}

}  // namespace

bool ReadPassword(Console& console, std::string& password, std::string& error,
                  const char* missing) {
  std::string first;
  if (!console.interactive) {
    if (!ReadLine(console.in, first) || first.empty()) {
      error = missing;
      return false;
    }
    password = first;
    return true;
  }
  std::string second;
  if (!Ask(console, "Password: ", first) || !Ask(console, "Repeat password: ", second)) {
    error = "no password entered";
    return false;
  }
  if (first.empty() || first != second) {
    error = first.empty() ? "the password is empty" : "the two passwords differ";
    return false;
  }
  password = first;
  return true;
}

}  // namespace orv::service
