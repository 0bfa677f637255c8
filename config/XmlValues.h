// Numbers, flags and texts as the settings files hold them, and a table form
// for records whose members are written one child element each. Internal to
// the settings files.
#pragma once

#include <tinyxml2.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "base/XmlElements.h"

namespace orv {

// Signed decimal; absent text or text that is not a number reads as 0.
std::int32_t ParseInt32(const char* text);
// True when the number is not 0.
bool ParseFlag(const char* text);
// A counter written in unsigned decimal. A negative value in signed 32-bit
// range (an older file's wrapped counter) reads as its unsigned 32-bit
// meaning; anything else that is not a number reads as 0.
std::uint64_t ParseCounter64(const char* text);
std::uint32_t ParseCounter32(const char* text);
// One 32-bit half of a file time: signed (as written) or unsigned decimal.
std::uint32_t ParseHalf(const char* text);

std::string FlagText(bool flag);

// One member of a record, written as a child element's text (or its `value`
// attribute) under a fixed name.
template <class Record>
struct Field {
  const char* name;
  std::variant<std::int32_t Record::*, bool Record::*, std::string Record::*> member;
};

enum class FieldForm { kText, kValueAttribute };

// Appends one child element per field, in table order.
template <class Record>
void WriteFields(tinyxml2::XMLElement& parent, const Record& record,
                 std::span<const Field<Record>> fields, FieldForm form);

// Sets each member whose child element exists; others keep their values.
template <class Record>
void ReadFields(const tinyxml2::XMLElement& parent, Record& record,
                std::span<const Field<Record>> fields, FieldForm form);

// ---- implementation of the templates ----

namespace detail {

inline std::string ValueText(std::int32_t value) { return std::to_string(value); }
inline std::string ValueText(bool value) { return FlagText(value); }
inline std::string ValueText(const std::string& value) { return value; }

inline void ParseValue(const std::string& text, std::int32_t& out) {
  out = ParseInt32(text.c_str());
}
inline void ParseValue(const std::string& text, bool& out) { out = ParseFlag(text.c_str()); }
inline void ParseValue(const std::string& text, std::string& out) { out = text; }

}  // namespace detail

template <class Record>
void WriteFields(tinyxml2::XMLElement& parent, const Record& record,
                 std::span<const Field<Record>> fields, FieldForm form) {
  for (const Field<Record>& field : fields) {
    const std::string text =
        std::visit([&](auto member) { return detail::ValueText(record.*member); }, field.member);
    if (form == FieldForm::kText) {
      AppendTextElement(&parent, field.name, text, EmptyText::kOmit);
    } else {
      AppendElement(&parent, field.name)->SetAttribute("value", text.c_str());
    }
  }
}

template <class Record>
void ReadFields(const tinyxml2::XMLElement& parent, Record& record,
                std::span<const Field<Record>> fields, FieldForm form) {
  for (const Field<Record>& field : fields) {
    const tinyxml2::XMLElement* child = parent.FirstChildElement(field.name);
    if (child == nullptr) continue;
    const std::string text =
        form == FieldForm::kText ? ElementText(child) : AttributeText(child, "value");
    std::visit([&](auto member) { detail::ParseValue(text, record.*member); }, field.member);
  }
}

}  // namespace orv
