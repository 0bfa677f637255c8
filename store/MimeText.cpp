/*
 * Turns bytes of a missing, wrong or true charset into UTF-8, and carries addresses between raw
 * header values, GMime's lists and the store's one-line sender text. ToUtf8 and
 * FormatAddressHeader first call ParserOptions, since the GMime functions they use need the
 * library initialised. AddressesOf reads back the shapes that FormatAddressHeader writes, and
 * ParseSenderText those of SenderText.
 */
#include "store/MimeText.h"

#include <algorithm>
#include <mutex>

namespace orv::mime {
namespace {

// Whether `text` is UTF-8 (NUL bytes allowed: a body keeps every byte).
bool IsUtf8(std::string_view text) {
  // g_utf8_validate rejects NUL when given a length, so the pieces between NULs are checked one by
  // one. For "a\0b" these are bytes 0-1 and 2-3, then start is 4 and the loop ends. An empty piece
  // is valid.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t nul = std::min(text.find('\0', start), text.size());
    if (!g_utf8_validate(text.data() + start, static_cast<gssize>(nul - start), nullptr)) {
      return false;
    }
    start = nul + 1;
  }
  return true;
}

// `ok` alone tells success: text that fails the last check is still returned, with `ok` false. The
// length comes from `written`, because the converted text may hold NULs.
std::string Convert(std::string_view raw, const char* charset, bool& ok) {
  gsize written = 0;
  gchar* converted = g_convert(raw.data(), static_cast<gssize>(raw.size()), "UTF-8",
                               g_mime_charset_iconv_name(charset), nullptr, &written, nullptr);
  ok = converted != nullptr;
  if (!ok) return {};
  std::string text(converted, written);
  g_free(converted);
  ok = IsUtf8(text);
  return text;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// The static's initialiser runs once even when threads race for it. All callers share the one
// object, so none may free it.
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
  const bool declared = charset != nullptr && *charset != '\0';
  // Text declared as UTF-8 needs no conversion and goes straight to the validity check below.
  if (declared && g_ascii_strcasecmp(g_mime_charset_canon_name(charset), "utf-8") != 0) {
    std::string text = Convert(raw, charset, ok);
    if (ok) return text;
  }
  // Undeclared, or not what it says: UTF-8, else the handset's GB18030.
  if (IsUtf8(raw)) return std::string(raw);
  // The order matters: ISO-8859-1 gives every byte a character, so GB18030 would never get a turn
  // after it.
  for (const char* fallback : {"GB18030", "ISO-8859-1"}) {
    std::string text = Convert(raw, fallback, ok);
    if (ok) return text;
  }
  return std::string(raw);
}

// Each control byte becomes one space, so "a\r\nb" gets two. Bytes of multi-byte characters are
// 0x80 or above and stay. With NULs gone too, the C string from g_utf8_make_valid can be assigned
// without being cut short.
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
    // These characters delimit addresses in a header and would break up the value if they stayed
    // inside one.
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
    // The newline and space fold the header, one entry per line. Ann with 123, then a bare x@y,
    // give " Ann <123>,\n x@y\n".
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
      // Recursion flattens nested groups; the group's own name is dropped once it has members.
      for (Address& member : AddressesOf(members)) addresses.push_back(std::move(member));
    }
  }
  return addresses;
}

std::string SenderText(const Address& address) {
  if (address.name.empty()) return address.address;
  return "\"" + address.name + "\"<" + address.address + ">";
}

// The last "<" splits the text, so a name may contain one. In "\"Ann\"<a@b>" it is at 5 of 10
// characters, leaving 10 - 5 - 2 = 3 for the address. Empty text has no "<", so back() is not
// reached.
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
