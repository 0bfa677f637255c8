#include "sms/SmsDigest.h"

#include <openssl/evp.h>

#include <memory>

namespace orv {

namespace {

struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

std::string SmsDigest(std::string_view sender, std::string_view text, SmsTextSource source) {
  std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const char zero = '\0';
  // MD5 cannot fail on memory it was given; a context that could not be made
  // leaves an empty digest, which matches no message.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), sender.data(), sender.size()) != 1 ||
      EVP_DigestUpdate(context.get(), text.data(), text.size()) != 1 ||
      (source == SmsTextSource::kSubject && EVP_DigestUpdate(context.get(), &zero, 1) != 1) ||
      EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}

std::string StoredSmsDigest(std::string_view sender, std::string_view text) {
  return SmsDigest(sender, text, text.empty() ? SmsTextSource::kBody : SmsTextSource::kSubject);
}

}  // namespace orv
