// The object model of the service's card texts (vCard and vCalendar in the
// service's dialect): an object holds named properties; a property has an
// optional group, name words (the name, then its qualifiers), value
// components and an encoding.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

enum class CardEncoding {
  kPlain = 1,
  kEightBit = 2,
  kBase64 = 3,
  kQuotedPrintable = 4,
  kObject = 5
};

struct CardObject;

struct CardProperty {
  std::string group;
  std::vector<std::string> words;  // words[0] is the name
  // An absent component is written empty. A base64 value is the raw bytes
  // of component 0.
  std::vector<std::optional<std::string>> values;
  CardEncoding encoding = CardEncoding::kPlain;
  std::unique_ptr<CardObject> nested;  // the value of an object property
};

struct CardObject {
  std::string name;
  std::vector<CardProperty> properties;
};

// At most this many name words make up a new property.
inline constexpr std::size_t kMaxCardWords = 10;

// Every property of `object`, in list order, of which each of `words` equals
// one of the name words (ignoring case; "*" matches any), and whose group
// equals `group` (ignoring case) when one is given.
std::vector<CardProperty*> FindProperties(CardObject& object,
                                          std::initializer_list<std::string_view> words,
                                          std::optional<std::string_view> group = std::nullopt);
std::vector<const CardProperty*> FindProperties(
    const CardObject& object, std::initializer_list<std::string_view> words,
    std::optional<std::string_view> group = std::nullopt);
// The first property FindProperties gives, or null.
const CardProperty* FindProperty(const CardObject& object,
                                 std::initializer_list<std::string_view> words);

// A new plain property with these name words (the first ten), placed in
// front of the object's properties. The reference stays valid until the
// next property is added.
CardProperty& AddProperty(CardObject& object, std::initializer_list<std::string_view> words);

void AddQualifier(CardProperty& property, std::string_view word);

// Stores `text` as component `index`; the components grow to reach it. False
// (nothing changed) when `index` lies five or more beyond the current number
// of components.
[[nodiscard]] bool SetValue(CardProperty& property, std::size_t index, std::string_view text);
// As SetValue, after switching the property to `encoding`: a change clears
// the values and puts the encoding's word ("ENCODING=QUOTED-PRINTABLE",
// "BASE64") in place of an existing encoding word, or at the end. A base64
// value replaces component 0 whatever `index`.
[[nodiscard]] bool SetEncodedValue(CardProperty& property, std::string_view text, std::size_t index,
                                   CardEncoding encoding);

// Component `index`, or null when it is absent.
const std::string* GetValue(const CardProperty& property, std::size_t index);
// The component as text, "" when absent.
std::string ValueText(const CardProperty& property, std::size_t index);
// Name word `index` (0 is the name), or null.
const std::string* GetQualifier(const CardProperty& property, std::size_t index);
// Whether one of the qualifiers (not the name) is exactly `word`.
bool HasQualifier(const CardProperty& property, std::string_view word);

// ASCII comparison ignoring case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace orv
