// The card text of objects, byte for byte as the service reads it.
#pragma once

#include <string>
#include <vector>

#include "protocol/pim/CardObject.h"

namespace orv {

// "BEGIN:NAME" CRLF, one line per property (quoted-printable broken at 76
// columns, base64 in indented lines of 64 characters), "END:NAME" CRLF.
std::string WriteCardText(const CardObject& object);
// Every object of the chain, one after the other.
std::string WriteCardText(const std::vector<CardObject>& chain);

// Replaces `path` with the object's text. False when it cannot be written.
[[nodiscard]] bool WriteCardFile(const std::string& path, const CardObject& object);

}  // namespace orv
