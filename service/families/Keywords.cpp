#include "service/families/Keywords.h"

#include <array>
#include <cctype>

namespace orv::service {
namespace {

constexpr std::array<std::string_view, 9> kKeywords = {
    "MESSAGE", "ACCOUNT",   "CONFIGURATION", "FILTER", "ACCOUNTSTATUS",
    "RSS",     "NEWSFLASH", "ERROR",         "DESTROY"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool CanonicalKeyword(std::string_view text, std::string& out) {
  for (const std::string_view keyword : kKeywords) {
    if (SameIgnoringCase(text, keyword)) {
      out = std::string(keyword);
      return true;
    }
  }
  return false;
}

std::string KeywordList() {
  std::string out;
  for (const std::string_view keyword : kKeywords) {
    if (!out.empty()) out += ", ";
    out += keyword;
  }
  return out;
}

}  // namespace orv::service
