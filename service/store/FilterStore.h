// The users' sender filters: addresses on the black list (type 1) or the
// white list (type 2). An address stands at most once in both lists
// together, compared without regard to ASCII case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

constexpr int kBlackList = 1;
constexpr int kWhiteList = 2;

struct SenderFilterEntry {
  std::int64_t id = 0;
  std::string address;
  int type = kBlackList;
};

// 1 to 128 bytes without blanks or control characters, and type 1 or 2.
bool ValidFilter(std::string_view address, int type);

class FilterStore {
 public:
  explicit FilterStore(Database& db) : db_(db) {}
  FilterStore(const FilterStore&) = delete;
  FilterStore& operator=(const FilterStore&) = delete;

  Result List(const std::string& user, std::vector<SenderFilterEntry>& out);
  // Sets the filter's id. E_ENTRY_EXISTS (414) when the address is listed.
  Result Add(const std::string& user, SenderFilterEntry& filter);
  // kErrorNoSuchEntry for an unknown id; E_ENTRY_EXISTS when another filter
  // lists the new address.
  Result Replace(const std::string& user, const SenderFilterEntry& filter);
  Result Remove(const std::string& user, std::int64_t id);

 private:
  Database& db_;
};

}  // namespace orv::service
