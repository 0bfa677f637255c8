// Sends the SMS through ModemManager on the system D-Bus (GIO's GDBus): the
// first modem that offers messaging creates the SMS, sends it and deletes
// it again, so that no copy stays in the modem's storage. A machine without
// ModemManager or without such a modem hands the SMS to the fallback.
#pragma once

#include <memory>
#include <string>

#include "sms/ISmsTransport.h"

namespace orv {

struct ModemManagerOptions {
  // D-Bus address of the bus that ModemManager is on; empty: the system bus.
  std::string busAddress;
  // Time-out of the calls that only ask ModemManager something.
  int callTimeoutMs = 5000;
  // Time-out of the send itself, which waits for the network.
  int sendTimeoutMs = 60000;
};

class ModemManagerSmsTransport final : public ISmsTransport {
 public:
  ModemManagerSmsTransport(ModemManagerOptions options, std::unique_ptr<ISmsTransport> fallback);
  ModemManagerSmsTransport(const ModemManagerSmsTransport&) = delete;
  ModemManagerSmsTransport& operator=(const ModemManagerSmsTransport&) = delete;

  // S_OK once a modem took the SMS, whether or not sending then worked
  // (a failed send is logged); without a modem, the fallback's result.
  Result SendServiceSms(const std::string& text, const std::string& number) override;

 private:
  ModemManagerOptions options_;
  std::unique_ptr<ISmsTransport> fallback_;
};

// The program's transport: ModemManager on the system bus, falling back on
// logging that no SMS was sent.
std::unique_ptr<ISmsTransport> MakeSystemSmsTransport();

}  // namespace orv
