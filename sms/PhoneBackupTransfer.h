// Moving a phone's SMS backup file (PhoneBackupFile.h) into and out of the
// SMS store.
#pragma once

#include <cstddef>
#include <string>

#include "platform/ResultCodes.h"
#include "store/IMessageService.h"

namespace orv {

// Adds the file's messages to the SMS store, each into its folder, leaving
// out every message whose digest the store holds already (so a second
// import of the same file adds nothing) and repeats within the file.
// `added` counts what was written. E_FAIL for a file that cannot be read or
// a store that cannot be opened; a folder's failure is returned as it is,
// the folders before it written.
Result ImportPhoneBackup(IMessageService& service, const std::string& path, int biasMinutes,
                         std::size_t& added);

// Writes every message of the SMS store into the file, replacing it;
// `written` counts them.
Result ExportPhoneBackup(IMessageService& service, const std::string& path, int biasMinutes,
                         std::size_t& written);

}  // namespace orv
