#include "service/gateway/SenderFilter.h"

#include <algorithm>
#include <cctype>

#include "service/store/SyncSettings.h"

namespace orv::service {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Matches(const std::string& entry, const std::string& sender) {
  const std::string wanted = Lower(entry);
  if (!wanted.empty() && wanted.front() == '@') {
    return sender.size() > wanted.size() &&
           sender.compare(sender.size() - wanted.size(), wanted.size(), wanted) == 0;
  }
  return wanted == sender;
}

}  // namespace

std::string SenderAddress(std::string_view from) {
  const std::size_t close = from.rfind('>');
  const std::size_t open = close == std::string_view::npos ? close : from.rfind('<', close);
  std::string_view address =
      open == std::string_view::npos ? from : from.substr(open + 1, close - open - 1);
  while (!address.empty() && std::isspace(static_cast<unsigned char>(address.front())))
    address.remove_prefix(1);
  while (!address.empty() && std::isspace(static_cast<unsigned char>(address.back())))
    address.remove_suffix(1);
  return Lower(address);
}

bool HoldsBack(int filterType, const std::vector<SenderFilterEntry>& entries,
               const std::string& sender) {
  if (filterType != kBlackList && filterType != kWhiteList) return false;
  const bool listed = std::any_of(entries.begin(), entries.end(), [&](const SenderFilterEntry& e) {
    return e.type == filterType && Matches(e.address, sender);
  });
  return filterType == kBlackList ? listed : !listed;
}

Result HeldByFilters(Store& store, const std::string& user, const std::string& sender, bool& held) {
  held = false;
  SyncSettings settings;
  Result result = store.syncSettings().Get(user, settings);
  if (result != S_OK) return result;
  if (settings.filtertype != kBlackList && settings.filtertype != kWhiteList) return S_OK;
  std::vector<SenderFilterEntry> entries;
  result = store.filters().List(user, entries);
  if (result != S_OK) return result;
  held = HoldsBack(settings.filtertype, entries, sender);
  return S_OK;
}

}  // namespace orv::service
