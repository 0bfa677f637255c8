#include "service/store/FilterStore.h"

#include <algorithm>
#include <cctype>

#include "service/base/ServiceCodes.h"
#include "service/store/Statement.h"

namespace orv::service {
namespace {

constexpr std::size_t kMaxFilterBytes = 128;

std::string AddressKey(std::string_view address) {
  std::string key(address);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

bool ValidFilter(std::string_view address, int type) {
  return !address.empty() && address.size() <= kMaxFilterBytes &&
         std::all_of(address.begin(), address.end(),
                     [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; }) &&
         (type == kBlackList || type == kWhiteList);
}

Result FilterStore::List(const std::string& user, std::vector<SenderFilterEntry>& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_, "SELECT id, address, type FROM filters WHERE user = ?1 ORDER BY id");
  select.Bind(1, user);
  std::vector<SenderFilterEntry> filters;
  while (select.Step()) {
    filters.push_back({select.Int(0), select.Text(1), static_cast<int>(select.Int(2))});
  }
  if (select.Failed()) return E_FAIL;
  out = std::move(filters);
  return S_OK;
}

Result FilterStore::Add(const std::string& user, SenderFilterEntry& filter) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement insert(db_,
                   "INSERT INTO filters(user, address, address_key, type) VALUES(?1, ?2, ?3, ?4)");
  insert.Bind(1, user)
      .Bind(2, filter.address)
      .Bind(3, AddressKey(filter.address))
      .Bind(4, std::int64_t{filter.type});
  if (insert.Run() != S_OK) return insert.Conflict() ? E_ENTRY_EXISTS : E_FAIL;
  filter.id = sqlite3_last_insert_rowid(db_.Handle());
  return S_OK;
}

Result FilterStore::Replace(const std::string& user, const SenderFilterEntry& filter) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement update(db_,
                   "UPDATE filters SET address = ?3, address_key = ?4, type = ?5 "
                   "WHERE id = ?1 AND user = ?2");
  update.Bind(1, filter.id)
      .Bind(2, user)
      .Bind(3, filter.address)
      .Bind(4, AddressKey(filter.address))
      .Bind(5, std::int64_t{filter.type});
  if (update.Run() != S_OK) return update.Conflict() ? E_ENTRY_EXISTS : E_FAIL;
  return sqlite3_changes(db_.Handle()) == 1 ? S_OK : kErrorNoSuchEntry;
}

Result FilterStore::Remove(const std::string& user, std::int64_t id) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement remove(db_, "DELETE FROM filters WHERE id = ?1 AND user = ?2");
  remove.Bind(1, id).Bind(2, user);
  if (remove.Run() != S_OK) return E_FAIL;
  return sqlite3_changes(db_.Handle()) == 1 ? S_OK : kErrorNoSuchEntry;
}

}  // namespace orv::service
