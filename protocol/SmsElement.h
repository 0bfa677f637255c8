// The `sms` element of the SMS family: one message as the upload sends it
// and the download receives it.
#pragma once

#include <tinyxml2.h>

#include "sms/SmsRecord.h"

namespace orv {

// Sets `time`, `from`, `to`, `md5` and `content`, in that order.
void WriteSmsAttributes(tinyxml2::XMLElement& element, const SmsRecord& record);

// The message an answer's `sms` element describes; absent attributes give
// empty texts.
SmsRecord ReadSms(const tinyxml2::XMLElement& element);

}  // namespace orv
