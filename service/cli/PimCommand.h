// `orvantide-service pim list|import|export USER KIND`: a user's contacts,
// appointments or tasks (KIND contacts, calendar or tasks). Import reads a
// vCard 3.0 or iCalendar 2.0 file as the user's own programs write it and
// keeps it as the client's text; export writes each item as such a file.
#pragma once

#include <string>
#include <vector>

#include "service/cli/Console.h"

namespace orv::service {

int RunPim(const std::vector<std::string>& args, Console& console);

}  // namespace orv::service
