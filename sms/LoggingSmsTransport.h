// The transport of a machine without a modem: the SMS is not sent, one log
// line says so, and the caller is told that nothing could take it, so that
// it stops instead of going on as if the SMS had left.
#pragma once

#include "sms/ISmsTransport.h"

namespace orv {

class LoggingSmsTransport final : public ISmsTransport {
 public:
  // Logs that no SMS was sent to `number`; returns E_FAIL.
  Result SendServiceSms(const std::string& text, const std::string& number) override;
};

}  // namespace orv
