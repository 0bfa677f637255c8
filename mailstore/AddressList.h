// The address lists of a received mail as the service writes them: entries
// separated by commas, each a display name and an address in angle
// brackets, a bare address, or a bare name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// An entry is kept up to this many bytes (cut at a character boundary).
constexpr std::size_t kMaxAddressEntryBytes = 1023;

struct MailAddress {
  std::string name;     // empty for a bare address
  std::string address;  // empty for a bare name

  bool operator==(const MailAddress&) const = default;
};

// Every entry of `list`, in order. Commas inside double quotes belong to
// the name ("Doe, John" <j@example.com> is one entry). With "@" and "<"
// the name is the text before "<" (blanks trimmed, surrounding quotes
// removed) and the address the text between "<" and ">"; with "@" and no
// "<" the entry is the address; without "@" it is the name. An empty list
// gives one empty entry.
std::vector<MailAddress> ParseAddressList(std::string_view list);

}  // namespace orv
