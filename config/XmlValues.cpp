#include "config/XmlValues.h"

#include <charconv>
#include <limits>

namespace orv {
namespace {

std::string_view Trimmed(const char* text) {
  std::string_view view = text != nullptr ? text : "";
  const auto first = view.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = view.find_last_not_of(" \t\r\n");
  return view.substr(first, last - first + 1);
}

// Parses the whole (trimmed) text as a decimal number of type T.
template <class T>
bool ParseWhole(const char* text, T& value) {
  const std::string_view view = Trimmed(text);
  if (view.empty()) return false;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  return error == std::errc() && end == view.data() + view.size();
}

// A negative value that a 32-bit signed counter wrapped into.
bool ParseWrapped32(const char* text, std::uint32_t& value) {
  std::int64_t signedValue = 0;
  if (!ParseWhole(text, signedValue) || signedValue >= 0 ||
      signedValue < std::numeric_limits<std::int32_t>::min()) {
    return false;
  }
  value = static_cast<std::uint32_t>(static_cast<std::int32_t>(signedValue));
  return true;
}

}  // namespace

std::int32_t ParseInt32(const char* text) {
  std::int32_t value = 0;
  return ParseWhole(text, value) ? value : 0;
}

bool ParseFlag(const char* text) { return ParseInt32(text) != 0; }

std::uint64_t ParseCounter64(const char* text) {
  std::uint64_t value = 0;
  if (ParseWhole(text, value)) return value;
  std::uint32_t wrapped = 0;
  return ParseWrapped32(text, wrapped) ? wrapped : 0;
}

std::uint32_t ParseCounter32(const char* text) {
  std::uint32_t value = 0;
  if (ParseWhole(text, value) || ParseWrapped32(text, value)) return value;
  return 0;
}

std::uint32_t ParseHalf(const char* text) {
  std::int64_t value = 0;
  if (!ParseWhole(text, value) || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::uint32_t>::max()) {
    return 0;
  }
  return static_cast<std::uint32_t>(value);
}

std::string FlagText(bool flag) { return flag ? "1" : "0"; }

const char* TextOf(const tinyxml2::XMLElement& element) {
  const char* text = element.GetText();
  return text != nullptr ? text : "";
}

tinyxml2::XMLElement* AddTextChild(tinyxml2::XMLElement& parent, const char* name,
                                   std::string_view text) {
  tinyxml2::XMLElement* child = parent.InsertNewChildElement(name);
  if (!text.empty()) child->SetText(std::string(text).c_str());
  return child;
}

}  // namespace orv
