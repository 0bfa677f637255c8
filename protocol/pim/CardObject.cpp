#include "protocol/pim/CardObject.h"

#include <algorithm>
#include <cctype>

namespace orv {

namespace {

bool WordMatches(const CardProperty& property, std::string_view word) {
  if (word == "*") return true;
  return std::any_of(property.words.begin(), property.words.end(),
                     [&](const std::string& own) { return EqualsIgnoringCase(own, word); });
}

bool Matches(const CardProperty& property, std::initializer_list<std::string_view> words,
             std::optional<std::string_view> group) {
  if (group && !EqualsIgnoringCase(property.group, *group)) return false;
  return std::all_of(words.begin(), words.end(),
                     [&](std::string_view word) { return WordMatches(property, word); });
}

bool IsEncodingWord(const std::string& word) {
  std::string upper(word);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper.find("ENCODING") != std::string::npos || upper == "BASE64" || upper == "8BIT" ||
         upper == "7BIT";
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<CardProperty*> FindProperties(CardObject& object,
                                          std::initializer_list<std::string_view> words,
                                          std::optional<std::string_view> group) {
  std::vector<CardProperty*> found;
  for (CardProperty& property : object.properties) {
    if (Matches(property, words, group)) found.push_back(&property);
  }
  return found;
}

std::vector<const CardProperty*> FindProperties(const CardObject& object,
                                                std::initializer_list<std::string_view> words,
                                                std::optional<std::string_view> group) {
  std::vector<const CardProperty*> found;
  for (const CardProperty& property : object.properties) {
    if (Matches(property, words, group)) found.push_back(&property);
  }
  return found;
}

const CardProperty* FindProperty(const CardObject& object,
                                 std::initializer_list<std::string_view> words) {
  for (const CardProperty& property : object.properties) {
    if (Matches(property, words, std::nullopt)) return &property;
  }
  return nullptr;
}

CardProperty& AddProperty(CardObject& object, std::initializer_list<std::string_view> words) {
  CardProperty property;
  for (std::string_view word : words) {
    if (property.words.size() == kMaxCardWords) break;
    property.words.emplace_back(word);
  }
  return *object.properties.insert(object.properties.begin(), std::move(property));
}

void AddQualifier(CardProperty& property, std::string_view word) {
  property.words.emplace_back(word);
}

bool SetValue(CardProperty& property, std::size_t index, std::string_view text) {
  if (index >= property.values.size() + 5) return false;
  if (index >= property.values.size()) property.values.resize(index + 1);
  property.values[index] = std::string(text);
  return true;
}

bool SetEncodedValue(CardProperty& property, std::string_view text, std::size_t index,
                     CardEncoding encoding) {
  if (encoding != property.encoding) {
    property.values.clear();
    property.encoding = encoding;
    const char* word = encoding == CardEncoding::kQuotedPrintable ? "ENCODING=QUOTED-PRINTABLE"
                       : encoding == CardEncoding::kBase64        ? "BASE64"
                                                                  : nullptr;
    if (word != nullptr) {
      const auto existing = std::find_if(property.words.begin() + (property.words.empty() ? 0 : 1),
                                         property.words.end(), IsEncodingWord);
      if (existing != property.words.end()) {
        *existing = word;
      } else {
        property.words.emplace_back(word);
      }
    }
  }
  if (encoding == CardEncoding::kBase64) {
    property.values.assign(1, std::string(text));
    return true;
  }
  return SetValue(property, index, text);
}

const std::string* GetValue(const CardProperty& property, std::size_t index) {
  if (index >= property.values.size() || !property.values[index]) return nullptr;
  return &*property.values[index];
}

std::string ValueText(const CardProperty& property, std::size_t index) {
  const std::string* value = GetValue(property, index);
  return value != nullptr ? *value : std::string();
}

const std::string* GetQualifier(const CardProperty& property, std::size_t index) {
  return index < property.words.size() ? &property.words[index] : nullptr;
}

bool HasQualifier(const CardProperty& property, std::string_view word) {
  return std::find(property.words.begin() + (property.words.empty() ? 0 : 1), property.words.end(),
                   word) != property.words.end();
}

}  // namespace orv
