// Passwords are kept only as PBKDF2-HMAC-SHA256 of the password with a
// random 16-byte salt; the iteration count is stored with each hash so that
// it can be raised later without breaking old records.
#pragma once

#include <string>
#include <string_view>

#include "platform/ResultCodes.h"

namespace orv::service {

struct PasswordHash {
  std::string salt;  // raw bytes
  std::string hash;  // raw bytes, 32
  int iterations = 0;
};

constexpr int kDefaultPasswordIterations = 600000;

// Hashes `password` with a fresh salt. E_FAIL when no salt or hash could be made.
Result HashPassword(std::string_view password, int iterations, PasswordHash& out);
// Whether `password` matches `stored`; the comparison takes the same time
// wherever the first difference lies.
[[nodiscard]] bool VerifyPassword(std::string_view password, const PasswordHash& stored);
// The hashing that Login, Register and Password Update use, so that a test
// can count it; Pbkdf2Hasher() is HashPassword and VerifyPassword.
class IPasswordHasher {
 public:
  virtual ~IPasswordHasher() = default;
  virtual Result Hash(std::string_view password, int iterations, PasswordHash& out) = 0;
  [[nodiscard]] virtual bool Verify(std::string_view password, const PasswordHash& stored) = 0;
};
IPasswordHasher& Pbkdf2Hasher();

// A record that no password matches, with a fixed salt and `iterations`:
// Login checks the password against it for a name that has no user, so the
// answer takes as long as for a user that exists.
const PasswordHash& UnknownUserHash(int iterations);

// Session ids are stored by this digest only, never in the clear.
std::string Sha256Hex(std::string_view text);

}  // namespace orv::service
