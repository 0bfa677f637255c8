// One typed property value, as the store's GetProps returns it and SetProps
// takes it. A property that could not be read comes back as an error value
// whose tag has the type PT_ERROR and the requested identifier.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/ResultCodes.h"
#include "platform/Time.h"
#include "store/PropTags.h"

namespace orv {

using Bytes = std::vector<std::uint8_t>;

class PropValue {
 public:
  static PropValue Long(PropTag tag, std::int32_t value) { return PropValue(tag, value); }
  static PropValue Time(PropTag tag, FileTime value) { return PropValue(tag, value); }
  static PropValue Text(PropTag tag, std::string value) { return PropValue(tag, std::move(value)); }
  static PropValue Binary(PropTag tag, Bytes value) { return PropValue(tag, std::move(value)); }
  // The value of a property that is missing (or failed) under `requested`.
  static PropValue Error(PropTag requested, Result code = MAPI_E_NOT_FOUND) {
    return PropValue(MakePropTag(PT_ERROR, PropId(requested)), ErrorCode{code});
  }

  PropTag tag() const { return tag_; }
  bool IsError() const { return std::holds_alternative<ErrorCode>(value_); }
  // Whether this holds a value for `tag` (same identifier and type).
  bool Holds(PropTag tag) const { return tag_ == tag && !IsError(); }

  // The accessors return the value when the type matches, else a default.
  Result error() const;
  std::int32_t AsLong() const;
  FileTime AsTime() const;
  const std::string& AsText() const;
  const Bytes& AsBinary() const;

  // Whether the value's kind fits the type of its tag.
  bool TypeMatchesTag() const;

  bool operator==(const PropValue& other) const = default;

 private:
  struct ErrorCode {
    Result code;
    bool operator==(const ErrorCode&) const = default;
  };
  template <class T>
  PropValue(PropTag tag, T value) : tag_(tag), value_(std::move(value)) {}

  PropTag tag_;
  std::variant<ErrorCode, std::int32_t, FileTime, std::string, Bytes> value_;
};

using PropRow = std::vector<PropValue>;

// The value in `values` with exactly `tag`, or null.
const PropValue* FindProp(const std::vector<PropValue>& values, PropTag tag);

}  // namespace orv
