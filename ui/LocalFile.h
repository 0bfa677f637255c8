// Opening a local file (the help, "index.html" of the program directory)
// in the desktop's viewer.
#pragma once

#include <string>

namespace orv {

// Hands the file to the desktop (xdg-open or the desktop portal, never a
// shell); false when it does not exist or could not be handed over.
[[nodiscard]] bool OpenLocalFile(const std::string& path);

}  // namespace orv
