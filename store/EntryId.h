// Entry IDs: opaque byte strings of at most 20 bytes that name a store, a
// folder or a message. The store's own IDs are 20 bytes:
//   'O', object type, 0, 0, store tag (4 bytes), identity (8 bytes), 0 0 0 0
// so the last four bytes are always zero. Wherever an ID travels as text
// (events, settings) it is standard base64.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/PropValue.h"

namespace orv {

using EntryId = Bytes;

constexpr std::size_t kMaxEntryIdBytes = 20;

struct EntryIdParts {
  std::uint32_t objectType = 0;  // MAPI_STORE, MAPI_FOLDER or MAPI_MESSAGE
  std::uint32_t storeTag = 0;
  std::uint64_t identity = 0;
};

EntryId MakeEntryId(const EntryIdParts& parts);
// False when `id` is not an ID in the store's own layout.
[[nodiscard]] bool ParseEntryId(const EntryId& id, EntryIdParts& parts);

// Stable hashes (FNV-1a) for store tags and identities derived from names.
std::uint32_t HashName32(std::string_view name);
std::uint64_t HashName64(std::string_view name, std::uint32_t salt = 0);

// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string EntryIdToText(const EntryId& id);
// Decodes `text`; at most the first 20 decoded bytes are kept. False (and
// `id` unchanged) when the text is not base64.
[[nodiscard]] bool EntryIdFromText(std::string_view text, EntryId& id);

}  // namespace orv
