// Reading a stream to its end in one string.
#pragma once

#include <string>

#include "base/IReader.h"

namespace orv {

// Reads until the reader has no more data and returns what it gave; a
// failed read ends the reading as the end does, so the caller who needs to
// tell the two apart asks the reader's Status().
std::string ReadAll(IReader& reader);

}  // namespace orv
