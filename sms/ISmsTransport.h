// How the client sends one SMS of its own: the user-verification ticket to
// the service's verification number.
#pragma once

#include <string>

#include "platform/ResultCodes.h"

namespace orv {

class ISmsTransport {
 public:
  virtual ~ISmsTransport() = default;
  // Hands one SMS with `text` for `number` to the messaging system and
  // returns S_OK once it was handed over; a failure when the messaging
  // system cannot be reached at all. Whether the network then delivers it
  // is not reported. May block for seconds: never call it on the user-
  // interface thread. Never logs `text` (a one-time ticket).
  virtual Result SendServiceSms(const std::string& text, const std::string& number) = 0;
};

}  // namespace orv
