// The XML file in which the common Android SMS backup apps keep a phone's
// messages: <smses count="N"><sms address="..." date="UNIX-MS" type="T"
// body="..." read="0|1" .../></smses>. Types: 1 received, 2 sent, 3 draft,
// 4 outbox, 5 failed, 6 queued.
#pragma once

#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "sms/SmsRecord.h"

namespace orv {

// The messages of the file by folder, each folder once in the order draft,
// in, out, sent: received ones in "in" (the address is the sender), sent
// ones in "sent", drafts in "draft", outbox, failed and queued ones in
// "out" (the address is the recipient); an unknown type counts as
// received. Times are written for a zone `biasMinutes` behind UTC; each
// record carries its digest. E_FAIL when the file cannot be read or is not
// such a document (nothing is returned then).
Result ReadPhoneBackup(const std::string& path, int biasMinutes,
                       std::vector<SmsFolderRecords>& folders);

// Writes the folders' messages as such a file (replacing it whole): "in"
// and the Inbox's subfolders as received, "sent" as sent, "draft" as
// drafts, "out" as outbox; Deleted Items ("recycle"), which the format does
// not have, as received when they have a sender and as sent otherwise. A
// message with several recipients becomes one sent message with the
// numbers joined by ",". E_FAIL when the file cannot be written.
Result WritePhoneBackup(const std::string& path, const std::vector<SmsFolderRecords>& folders);

}  // namespace orv
