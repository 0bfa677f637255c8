// The program directory: where every file of the client lives.
#pragma once

#include <string>

namespace orv {

// The directory of the running executable, ending in "/"; empty when it
// cannot be determined.
std::string ProgramDirectory();

}  // namespace orv
