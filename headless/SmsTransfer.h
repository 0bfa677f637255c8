// `orvantided sms import|export FILE`, `sms modem` and `sms backup|restore`:
// the SMS store and a phone's SMS backup file (the XML of the common
// Android SMS backup apps), the SMS of a modem's storage, and the backup of
// the store to the service and its restore.
#pragma once

#include <functional>
#include <string>

#include "app/OrvantideApp.h"

namespace orv {

// Runs `action` on the running application's SMS store (below its mail
// directory): "import" or "export" with `file`, "modem" (the modem's SMS
// copied in), "backup" or "restore" (through the engine, logging in with
// the stored user first when needed). One line through `say` tells how many
// messages moved, or why none did. Returns the program's exit code: 0, or
// 1 on failure.
int RunSmsTransfer(OrvantideApp& app, const std::string& action, const std::string& file,
                   const std::function<void(const std::string&)>& say);

}  // namespace orv
