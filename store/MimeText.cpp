#include "store/MimeText.h"

#include <mutex>

namespace orv::mime {
namespace {

std::string Convert(std::string_view raw, const char* charset, bool& ok) {
  ok = false;
  iconv_t cd = g_mime_iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char* converted = g_mime_iconv_strndup(cd, raw.data(), raw.size());
  g_mime_iconv_close(cd);
  if (converted == nullptr) return {};
  std::string text(converted);
  g_free(converted);
  ok = g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
  return text;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

GMimeParserOptions* ParserOptions() {
  static GMimeParserOptions* options = [] {
    g_mime_init();
    GMimeParserOptions* made = g_mime_parser_options_new();
    static const char* fallback[] = {"UTF-8", "GB18030", "ISO-8859-1", nullptr};
    g_mime_parser_options_set_fallback_charsets(made, fallback);
    return made;
  }();
  return options;
}

std::string ToUtf8(std::string_view raw, const char* charset) {
  ParserOptions();
  bool ok = false;
  if (charset != nullptr && *charset != '\0') {
    std::string text = Convert(raw, charset, ok);
    if (ok) return text;
  } else if (g_utf8_validate(raw.data(), static_cast<gssize>(raw.size()), nullptr)) {
    return std::string(raw);
  }
  for (const char* fallback : {"GB18030", "ISO-8859-1"}) {
    std::string text = Convert(raw, fallback, ok);
    if (ok) return text;
  }
  return std::string(raw);
}

std::string CleanHeaderText(std::string_view text) {
  std::string clean(text);
  for (char& c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  if (!g_utf8_validate(clean.data(), static_cast<gssize>(clean.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(clean.data(), static_cast<gssize>(clean.size()));
    clean = valid;
    g_free(valid);
  }
  return clean;
}

std::string FormatAddressHeader(const std::vector<Address>& addresses) {
  ParserOptions();
  std::string value;
  for (const Address& entry : addresses) {
    const std::string name = Trim(CleanHeaderText(entry.name));
    std::string address = CleanHeaderText(entry.address);
    std::erase_if(address, [](char c) { return c == '<' || c == '>' || c == ' ' || c == ','; });
    if (name.empty() && address.empty()) continue;
    std::string text;
    if (!name.empty()) {
      gchar* phrase = g_mime_utils_header_encode_phrase(nullptr, name.c_str(), "utf-8");
      text = phrase;
      g_free(phrase);
    }
    if (address.empty()) {
      text += ": ;";
    } else if (name.empty() && address.find('@') != std::string::npos) {
      text = address;
    } else {
      text += (name.empty() ? "<" : " <") + address + ">";
    }
    value += value.empty() ? " " : ",\n ";
    value += text;
  }
  return value + "\n";
}

std::vector<Address> AddressesOf(InternetAddressList* list) {
  std::vector<Address> addresses;
  if (list == nullptr) return addresses;
  const int count = internet_address_list_length(list);
  for (int i = 0; i < count; ++i) {
    InternetAddress* entry = internet_address_list_get_address(list, i);
    const char* name = internet_address_get_name(entry);
    if (INTERNET_ADDRESS_IS_MAILBOX(entry)) {
      const char* address = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(entry));
      addresses.push_back({name != nullptr ? name : "", address != nullptr ? address : ""});
      continue;
    }
    InternetAddressList* members =
        internet_address_group_get_members(INTERNET_ADDRESS_GROUP(entry));
    if (members == nullptr || internet_address_list_length(members) == 0) {
      addresses.push_back({name != nullptr ? name : "", ""});
    } else {
      for (Address& member : AddressesOf(members)) addresses.push_back(std::move(member));
    }
  }
  return addresses;
}

std::string SenderText(const Address& address) {
  if (address.name.empty()) return address.address;
  return "\"" + address.name + "\"<" + address.address + ">";
}

Address ParseSenderText(std::string_view text) {
  const auto open = text.rfind('<');
  if (open == std::string_view::npos || text.back() != '>') return {"", Trim(text)};
  std::string name = Trim(text.substr(0, open));
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  return {name, Trim(text.substr(open + 1, text.size() - open - 2))};
}

}  // namespace orv::mime
