#include "sms/SmsTime.h"

#include "mailstore/MailTime.h"

namespace orv {

// The mail time of a zone with the opposite bias: its clock and its zone
// are exactly those of the SMS time.
std::string FormatSmsTime(FileTime utc, int biasMinutes) {
  return FormatMailTime(utc, -biasMinutes);
}

}  // namespace orv
