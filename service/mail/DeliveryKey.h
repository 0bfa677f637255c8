// What makes a delivered message the same message when a mail server hands
// it over again: its Message-ID, or, for a message without one, a digest
// of its bytes.
#pragma once

#include <string>
#include <string_view>

namespace orv::service {

// "message-id:ID" (at most 250 bytes of ID, no control characters), else
// "sha256:" and the SHA-256 of `bytes` in hexadecimal.
std::string DeliveryKey(std::string_view bytes);

}  // namespace orv::service
