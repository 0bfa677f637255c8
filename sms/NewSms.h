// Adding messages that come from outside (a phone's backup file, a modem)
// to the SMS store without adding any of them twice.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/ResultCodes.h"
#include "sms/SmsRecord.h"
#include "store/IMessageService.h"

namespace orv {

// Writes each folder's records into the SMS store, leaving out every record
// whose digest the store holds already or an earlier record gave; the
// records carry their digests (StoredSmsDigest). `added` counts what was
// written. E_FAIL when the store cannot be opened; a folder's failure is
// returned as it is, the folders before it written.
Result StoreNewSms(IMessageService& service, int biasMinutes,
                   std::vector<SmsFolderRecords>& folders, std::size_t& added);

}  // namespace orv
