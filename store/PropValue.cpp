/*
 * Reads the variant inside a property value without throwing: a wrong type yields a default, and
 * an error value is just one more alternative.
 */
#include "store/PropValue.h"

namespace orv {
namespace {

template <class T>
const T& ValueOr(const auto& variant) {
  // Static because callers get a reference, which must stay valid after the return.
  static const T fallback{};
  const T* held = std::get_if<T>(&variant);
  return held != nullptr ? *held : fallback;
}

}  // namespace

Result PropValue::error() const {
  const ErrorCode* held = std::get_if<ErrorCode>(&value_);
  // S_OK here means that a real value is held.
  return held != nullptr ? held->code : S_OK;
}

std::int32_t PropValue::AsLong() const { return ValueOr<std::int32_t>(value_); }

FileTime PropValue::AsTime() const { return ValueOr<FileTime>(value_); }

const std::string& PropValue::AsText() const { return ValueOr<std::string>(value_); }

const Bytes& PropValue::AsBinary() const { return ValueOr<Bytes>(value_); }

bool PropValue::TypeMatchesTag() const {
  switch (PropType(tag_)) {
    case PT_LONG:
      return std::holds_alternative<std::int32_t>(value_);
    case PT_SYSTIME:
      return std::holds_alternative<FileTime>(value_);
    case PT_UNICODE:
      return std::holds_alternative<std::string>(value_);
    case PT_BINARY:
      return std::holds_alternative<Bytes>(value_);
    case PT_ERROR:
      return IsError();
    default:
      return false;
  }
}

// The type counts too: an error for PR_SUBJECT (0x0037001F) carries 0x0037000A and is not found.
// The pointer lasts only while the vector is unchanged.
const PropValue* FindProp(const std::vector<PropValue>& values, PropTag tag) {
  for (const PropValue& value : values) {
    if (value.tag() == tag) return &value;
  }
  return nullptr;
}

}  // namespace orv
