// `orvantide-service sms list USER`: the SMS messages a user backed up.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunSms(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
