// `orvantided sms import|export FILE` and `sms modem`: the SMS store and a
// phone's SMS backup file (the XML of the common Android SMS backup apps),
// and the SMS of a modem's storage.
#pragma once

#include <functional>
#include <string>

namespace orv {

// Imports the file into the SMS store below `mailDirectory` (ending in
// "/"), exports the store into it, or copies the modem's SMS into the
// store; `action` is "import", "export" or "modem" (`file` unused).
// One line through `say` tells how many messages moved, or why none did.
// Returns the program's exit code: 0, or 1 on failure.
int RunSmsTransfer(const std::string& mailDirectory, const std::string& action,
                   const std::string& file, const std::function<void(const std::string&)>& say);

}  // namespace orv
