/*
 * Packs an object type, a store tag and an identity into a fixed 20-byte ID and reads them back,
 * and converts IDs to and from base64. Numbers are stored big-endian, so the bytes do not depend
 * on the machine. The hashes turn names into numbers that fit the tag and identity fields;
 * changing them would change every ID derived from a name.
 */
#include "store/EntryId.h"

#include <array>

namespace orv {
namespace {

constexpr std::uint8_t kMarker = 'O';
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void PutBigEndian(EntryId& id, std::size_t at, std::uint64_t value, int bytes) {
  // Fills from the last byte backwards: 0x0102 in 4 bytes becomes 00 00 01 02.
  for (int i = bytes - 1; i >= 0; --i, value >>= 8) id[at + i] = value & 0xFF;
}

std::uint64_t GetBigEndian(const EntryId& id, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | id[at + i];
  return value;
}

int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

EntryId MakeEntryId(const EntryIdParts& parts) {
  EntryId id(kMaxEntryIdBytes, 0);
  id[0] = kMarker;
  // Only the low 8 bits of the type fit here.
  id[1] = static_cast<std::uint8_t>(parts.objectType);
  PutBigEndian(id, 4, parts.storeTag, 4);
  PutBigEndian(id, 8, parts.identity, 8);
  return id;
}

bool ParseEntryId(const EntryId& id, EntryIdParts& parts) {
  // All layout checks come before the first assignment, so parts is unchanged on false. The object
  // type itself is not checked.
  if (id.size() != kMaxEntryIdBytes || id[0] != kMarker || id[2] != 0 || id[3] != 0) return false;
  for (std::size_t i = 16; i < kMaxEntryIdBytes; ++i) {
    if (id[i] != 0) return false;
  }
  parts.objectType = id[1];
  parts.storeTag = static_cast<std::uint32_t>(GetBigEndian(id, 4, 4));
  parts.identity = GetBigEndian(id, 8, 8);
  return true;
}

std::uint32_t HashName32(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return hash;
}

std::uint64_t HashName64(std::string_view name, std::uint32_t salt) {
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 1099511628211ull;
  };
  for (const char c : name) mix(static_cast<std::uint8_t>(c));
  // Salt bytes are mixed in lowest first. Salt 0 adds nothing, so the result is the hash of the
  // name alone.
  for (int i = 0; i < 4 && salt != 0; ++i) mix(static_cast<std::uint8_t>(salt >> (8 * i)));
  return hash;
}

std::string EntryIdToText(const EntryId& id) {
  std::string text;
  // Each started group of 3 bytes gives 4 characters, so 20 bytes give 28.
  text.reserve((id.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < id.size(); i += 3) {
    const std::size_t left = id.size() - i;
    const std::uint32_t group =
        (id[i] << 16) | (left > 1 ? id[i + 1] << 8 : 0) | (left > 2 ? id[i + 2] : 0);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

bool EntryIdFromText(std::string_view text, EntryId& id) {
  if (text.size() % 4 != 0) return false;
  EntryId decoded;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may be padded; an "=" elsewhere fails in SextetOf. "QQ==" has padding 2
    // and decodes to the single byte 0x41.
    const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (padding == 1 && text[i + 2] == '=') return false;  // "x=y=" is not base64
    std::array<int, 4> sextets{};
    for (int k = 0; k < 4 - padding; ++k) {
      sextets[k] = SextetOf(text[i + k]);
      if (sextets[k] < 0) return false;
    }
    const std::uint32_t group =
        (sextets[0] << 18) | (sextets[1] << 12) | (sextets[2] << 6) | sextets[3];
    decoded.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2) decoded.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1) decoded.push_back(static_cast<std::uint8_t>(group));
  }
  // The cut comes after the whole text was checked, so bad characters beyond the first 20 bytes
  // still give false.
  if (decoded.size() > kMaxEntryIdBytes) decoded.resize(kMaxEntryIdBytes);
  id = std::move(decoded);
  return true;
}

}  // namespace orv
