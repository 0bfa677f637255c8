/*
 * Moves 16-bit and 32-bit integers through a reader or writer by shifting single bytes, so the
 * result does not depend on the host's byte order. The checked readers fill a local array first
 * and assign `value` once it is complete; the unchecked ones call them with a zero already in
 * place.
 */
#include "transport/BigEndian.h"

#include "transport/StreamCopy.h"

namespace orv {
namespace {

Result WriteBytes(IWriter& writer, const std::uint8_t* bytes, int length) {
  return writer.Write(bytes, length) == length ? S_OK : E_FAIL;
}

}  // namespace

Result writeU16(IWriter& writer, std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value)};
  return WriteBytes(writer, bytes, 2);
}

Result writeU32(IWriter& writer, std::uint32_t value) {
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
      static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  return WriteBytes(writer, bytes, 4);
}

Result readU16(IReader& reader, std::uint16_t& value) {
  std::uint8_t bytes[2];
  if (readExact(reader, bytes, 2) != S_OK) return E_FAIL;
  value = static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
  return S_OK;
}

Result readU32(IReader& reader, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (readExact(reader, bytes, 4) != S_OK) return E_FAIL;
  // Widened before the shift: a byte promotes to signed int, where 0x80 << 24 would reach the sign
  // bit. Bytes 00 01 00 02 give 65538.
  value = (static_cast<std::uint32_t>(bytes[0]) << 24) |
          (static_cast<std::uint32_t>(bytes[1]) << 16) |
          (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
  return S_OK;
}

std::int16_t readU16(IReader& reader) {
  std::uint16_t value = 0;
  (void)readU16(reader, value);
  return static_cast<std::int16_t>(value);
}

std::uint32_t readU32(IReader& reader) {
  std::uint32_t value = 0;
  (void)readU32(reader, value);
  return value;
}

}  // namespace orv
