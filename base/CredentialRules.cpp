/*
 * Checks typed credentials in a fixed order and reports the first fault, so a later field is
 * judged only once the earlier ones pass. Lengths count bytes.
 */
#include "base/CredentialRules.h"

#include <algorithm>

namespace orv {

namespace {

constexpr std::size_t kMinimum = 6;
constexpr std::size_t kMaximum = 16;

bool LengthFits(std::string_view text) {
  return text.size() >= kMinimum && text.size() <= kMaximum;
}

}  // namespace

bool IsValidUserName(std::string_view utf8) {
  return LengthFits(utf8) && std::all_of(utf8.begin(), utf8.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_';
         });
}

bool IsValidPassword(std::string_view utf8) {
  return LengthFits(utf8) && std::all_of(utf8.begin(), utf8.end(), [](char c) {
           // Makes bytes from 0x80 up compare as 128 to 255 whether or not char is signed.
           const auto byte = static_cast<unsigned char>(c);
           return byte >= 0x21 && byte <= 0x7F;
         });
}

CredentialFault CheckCredentials(std::string_view userName, std::string_view password,
                                 const std::string_view* confirmation) {
  // An empty name would fail the format check too; testing it first gives it its own fault.
  if (userName.empty()) return CredentialFault::kUserNameEmpty;
  if (!IsValidUserName(userName)) return CredentialFault::kUserNameFormat;
  if (password.empty()) return CredentialFault::kPasswordEmpty;
  if (!IsValidPassword(password)) return CredentialFault::kPasswordFormat;
  // Null skips the check, while a pointer to an empty text is a fault.
  if (confirmation != nullptr && (confirmation->empty() || *confirmation != password)) {
    return CredentialFault::kConfirmation;
  }
  return CredentialFault::kNone;
}

}  // namespace orv
