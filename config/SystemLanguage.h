// The language value of the settings record: 0 when the system's default
// locale is Chinese (PRC), otherwise 1.
#pragma once

#include <cstdint>

namespace orv {

// From the usual locale variables, in POSIX precedence (LC_ALL, then
// LC_MESSAGES, then LANG; an empty value counts as unset). Any may be null.
std::int32_t LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The same for the running process's environment.
std::int32_t SystemLanguage();

}  // namespace orv
