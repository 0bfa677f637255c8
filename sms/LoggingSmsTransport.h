// The transport of a machine without a modem: the SMS is not sent, one log
// line says so, and the caller goes on as if it had been handed over.
#pragma once

#include "sms/ISmsTransport.h"

namespace orv {

class LoggingSmsTransport final : public ISmsTransport {
 public:
  // Logs that no SMS was sent to `number`; returns S_OK.
  Result SendServiceSms(const std::string& text, const std::string& number) override;
};

}  // namespace orv
