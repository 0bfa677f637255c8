// Texts between the store and GMime: the library's one-time set-up,
// charset conversion to UTF-8, header texts made safe, and address lists.
// Used by the Mime* files and by the service's reading of delivered mail.
#pragma once

#include <gmime/gmime.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/Recipient.h"

namespace orv::mime {

// Initialises GMime once; returns the parser options every parse uses
// (raw 8-bit header text is tried as UTF-8, then GB18030, then ISO-8859-1).
GMimeParserOptions* ParserOptions();

// `raw` in `charset` as UTF-8. Undeclared text, and text that does not
// convert from its charset, is taken as UTF-8 when valid, else GB18030,
// else ISO-8859-1.
std::string ToUtf8(std::string_view raw, const char* charset);

// A header text made safe: line breaks and other control characters become
// spaces (nothing from outside can add a header), invalid UTF-8 is mended.
std::string CleanHeaderText(std::string_view text);

struct Address {
  std::string name;
  std::string address;
};

// The raw value (leading space, folded, final newline) of an address header.
// A name without an address is written as an empty group "NAME: ;", an
// address without "@" in angle brackets, so both read back as written.
std::string FormatAddressHeader(const std::vector<Address>& addresses);
// Every address of a parsed list (group members flattened; an empty group
// is a name without an address).
std::vector<Address> AddressesOf(InternetAddressList* list);

// The sender property's form: "\"NAME\"<ADDRESS>", or the bare address.
std::string SenderText(const Address& address);
Address ParseSenderText(std::string_view text);

}  // namespace orv::mime
