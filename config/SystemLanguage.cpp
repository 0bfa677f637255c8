#include "config/SystemLanguage.h"

#include <cstdlib>
#include <string_view>

namespace orv {
namespace {

// The locale that decides, as setlocale would pick it for messages.
std::string_view EffectiveLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

std::int32_t LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  // language[_territory][.codeset][@modifier]: Chinese of the PRC is zh_CN.
  const std::string_view locale = EffectiveLocale(lcAll, lcMessages, lang);
  constexpr std::string_view kChinesePrc = "zh_CN";
  const bool chinese = locale.substr(0, kChinesePrc.size()) == kChinesePrc &&
                       (locale.size() == kChinesePrc.size() || locale[kChinesePrc.size()] == '.' ||
                        locale[kChinesePrc.size()] == '@');
  return chinese ? 0 : 1;
}

std::int32_t SystemLanguage() {
  return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace orv
