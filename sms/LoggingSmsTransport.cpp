#include "sms/LoggingSmsTransport.h"

#include "base/Log.h"

namespace orv {

Result LoggingSmsTransport::SendServiceSms(const std::string&, const std::string& number) {
  logPair("没有可用的短信调制解调器,短信未发送,号码:", number);
  return E_FAIL;
}

}  // namespace orv
