// Reading card texts of the service's dialect into objects.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/pim/CardObject.h"

namespace orv {

// The top-level objects of `text`, in order. Outside an object only BEGIN
// counts (it opens an object named by its value); inside, END closes the
// object and every other property, an inner BEGIN included, joins it. None
// when the text holds no object, or when it breaks the dialect anywhere: a
// "\" in a name not before ";", an "8BIT" encoding, a quoted-printable "="
// not before two hexadecimal digits or a line end.
std::optional<std::vector<CardObject>> ReadCardText(std::string_view text);

// ReadCardText of the file; none also when it cannot be read or is larger
// than `maxBytes`.
std::optional<std::vector<CardObject>> ReadCardFile(const std::string& path,
                                                    std::size_t maxBytes = 16 * 1024 * 1024);

}  // namespace orv
