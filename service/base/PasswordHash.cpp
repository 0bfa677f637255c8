/*
 * Derives password hashes with OpenSSL's PBKDF2 and compares them. HashPassword() makes a salt and
 * derives from it; VerifyPassword() repeats the derivation with the stored salt and iteration
 * count. The hasher object forwards to these two, and Sha256Hex() is a plain digest that shares
 * none of their state.
 */
#include "service/base/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "service/base/Random.h"

namespace orv::service {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// Writes to `out` only on success, so a failed derivation leaves no partial hash behind.
bool Derive(std::string_view password, const std::string& salt, int iterations, std::string& out) {
  std::string derived(kHashBytes, '\0');
  const int ok = PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                   reinterpret_cast<const unsigned char*>(salt.data()),
                                   static_cast<int>(salt.size()), iterations, EVP_sha256(),
                                   static_cast<int>(kHashBytes),
                                   reinterpret_cast<unsigned char*>(derived.data()));
  if (ok != 1) return false;
  out = std::move(derived);
  return true;
}

}  // namespace

Result HashPassword(std::string_view password, int iterations, PasswordHash& out) {
  PasswordHash made;
  made.iterations = iterations;
  // The checks run in this order because the derivation needs the salt; `out` keeps its old value
  // when one fails.
  if (iterations < 1 || RandomBytes(kSaltBytes, made.salt) != S_OK ||
      !Derive(password, made.salt, iterations, made.hash)) {
    return E_FAIL;
  }
  out = std::move(made);
  return S_OK;
}

bool VerifyPassword(std::string_view password, const PasswordHash& stored) {
  std::string derived;
  // The size check must come before the comparison, which reads kHashBytes from the stored hash
  // whatever its length.
  if (stored.iterations < 1 || stored.hash.size() != kHashBytes ||
      !Derive(password, stored.salt, stored.iterations, derived)) {
    return false;
  }
  return CRYPTO_memcmp(derived.data(), stored.hash.data(), kHashBytes) == 0;
}

namespace {

class Pbkdf2 final : public IPasswordHasher {
 public:
  Result Hash(std::string_view password, int iterations, PasswordHash& out) override {
    return HashPassword(password, iterations, out);
  }
  bool Verify(std::string_view password, const PasswordHash& stored) override {
    return VerifyPassword(password, stored);
  }
};

}  // namespace

IPasswordHasher& Pbkdf2Hasher() {
  // One stateless instance serves all callers; the language makes its first construction
  // thread-safe.
  static Pbkdf2 hasher;
  return hasher;
}

const PasswordHash& UnknownUserHash(int iterations) {
  // Each thread has its own record, so no lock is needed. The reference stays good for the
  // thread's lifetime, but its next call here overwrites the contents. Salt and hash have the
  // sizes of a real record, so VerifyPassword() passes its size check and does the full
  // derivation.
  thread_local PasswordHash record;
  record.salt = std::string(kSaltBytes, '\x5a');
  record.hash = std::string(kHashBytes, '\0');
  record.iterations = iterations;
  return record;
}

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    // An empty string means the digest failed; a success gives 64 digits.
    return std::string();
  }
  return ToHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace orv::service
