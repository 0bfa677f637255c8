/*
 * Walks the list once, splits it at commas outside double quotes and turns each piece into a name
 * and an address; the pieces are views into the caller's text until ReadEntry copies them.
 */
#include "mailstore/AddressList.h"

#include "base/Utf8.h"

namespace orv {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Unquoted(std::string_view text) {
  text = Trim(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return std::string(text);
}

MailAddress ReadEntry(std::string_view entry) {
  entry = entry.substr(0, Utf8CutBefore(entry, kMaxAddressEntryBytes));
  const bool hasAt = entry.find('@') != std::string_view::npos;
  // The last "<" counts, so A <b> <c@d> gives the name A <b> and the address c@d.
  const std::size_t open = entry.rfind('<');
  if (!hasAt) return {Unquoted(entry), ""};
  if (open == std::string_view::npos) return {"", std::string(Trim(entry))};
  std::string_view address = entry.substr(open + 1);
  // Without a ">" the address runs to the end of the entry.
  address = address.substr(0, address.find('>'));
  return {Unquoted(entry.substr(0, open)), std::string(Trim(address))};
}

}  // namespace

std::vector<MailAddress> ParseAddressList(std::string_view list) {
  std::vector<MailAddress> entries;
  bool quoted = false;
  std::size_t start = 0;
  // One step past the end, to store the last entry.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] == '"') quoted = !quoted;
    if (i == list.size() || (list[i] == ',' && !quoted)) {
      entries.push_back(ReadEntry(list.substr(start, i - start)));
      start = i + 1;
    }
  }
  return entries;
}

}  // namespace orv
