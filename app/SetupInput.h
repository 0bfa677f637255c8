// What a user name and a password must look like before a set-up without a
// window sends them to the service: the rules of the registration and
// login screens.
#pragma once

#include <string>

namespace orv {

enum class SetupInputFault {
  kNone,
  kUserNameEmpty,
  kUserNameFormat,  // 6 to 16 of A-Z, a-z, 0-9 and "_"
  kPasswordEmpty,
  kPasswordFormat,  // 6 to 16 bytes from 0x21 to 0x7F: no blank, no control, nothing non-ASCII
};

// The first fault in the screens' order: user name empty, its format,
// password empty, its format. Both are UTF-8.
SetupInputFault CheckSetupInput(const std::string& userName, const std::string& password);

}  // namespace orv
