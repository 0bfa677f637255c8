/*
 * Filters text by one byte rule, IsTokenByte, and builds the web address check on it.
 */
#include "platform/UrlText.h"

#include <strings.h>

#include <algorithm>

namespace orv {
namespace {

bool HasPrefixIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         ::strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

bool IsTokenByte(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and fail the comparison; the cast
  // lets UTF-8 bytes pass.
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte != 0x7F;
}

bool IsToken(std::string_view text) { return std::all_of(text.begin(), text.end(), IsTokenByte); }

std::string TokenBytesOf(std::string_view text) {
  std::string token;
  token.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(token), IsTokenByte);
  return token;
}

bool IsWebUrl(std::string_view url, WebSchemes schemes, std::size_t maxLength) {
  std::size_t schemeLength = 0;
  if (HasPrefixIgnoringCase(url, "http://")) schemeLength = 7;
  if (schemes == WebSchemes::kHttpOrHttps && HasPrefixIgnoringCase(url, "https://")) {
    schemeLength = 8;
  }
  return schemeLength != 0 && url.size() > schemeLength && url.size() <= maxLength && IsToken(url);
}

}  // namespace orv
