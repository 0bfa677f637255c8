/*
 * Checks a user name and a password for length and permitted bytes and reports the first fault
 * found. The user name is judged completely before the password is looked at.
 */
#include "app/SetupInput.h"

#include <algorithm>

namespace orv {
namespace {

constexpr std::size_t kMinLength = 6;
constexpr std::size_t kMaxLength = 16;

// Counts bytes, not characters: a two-byte UTF-8 letter counts as two.
bool LengthFits(const std::string& text) {
  return text.size() >= kMinLength && text.size() <= kMaxLength;
}

bool IsNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsPasswordByte(unsigned char c) { return c >= 0x21 && c <= 0x7F; }

}  // namespace

SetupInputFault CheckSetupInput(const std::string& userName, const std::string& password) {
  // Tested before the length, which would report an empty name as a wrong format.
  if (userName.empty()) return SetupInputFault::kUserNameEmpty;
  if (!LengthFits(userName) || !std::all_of(userName.begin(), userName.end(), [](char c) {
        return IsNameByte(static_cast<unsigned char>(c));
      })) {
    return SetupInputFault::kUserNameFormat;
  }
  if (password.empty()) return SetupInputFault::kPasswordEmpty;
  if (!LengthFits(password) || !std::all_of(password.begin(), password.end(), [](char c) {
        return IsPasswordByte(static_cast<unsigned char>(c));
      })) {
    return SetupInputFault::kPasswordFormat;
  }
  return SetupInputFault::kNone;
}

}  // namespace orv
