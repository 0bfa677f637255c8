// Renders every screen and state of the user interface into PNG files.
#pragma once

#include <QString>

namespace orv::test {

// Writes the pictures into `dir` (created if needed); returns how many were
// written, or 0 when one could not be written.
int RenderAll(const QString& dir);

}  // namespace orv::test
