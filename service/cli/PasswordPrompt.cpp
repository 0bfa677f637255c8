#include "service/cli/PasswordPrompt.h"

#include <istream>
#include <ostream>

#include "platform/SecretInput.h"

namespace orv::service {
namespace {

bool Ask(Console& console, const char* prompt, std::string& line) {
  console.err << prompt << std::flush;
  TerminalEchoOff quiet;
  const bool read = ReadLineWithoutEnd(console.in, line);
  console.err << "\n";
  return read;
}

}  // namespace

bool ReadPassword(Console& console, std::string& password, std::string& error,
                  const char* missing) {
  std::string first;
  if (!console.interactive) {
    if (!ReadLineWithoutEnd(console.in, first) || first.empty()) {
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
