// The users' contacts, appointments and tasks: per user and kind (0
// contacts, 1 appointments, 2 tasks) each item's text with its SID (the
// row's number in decimal) and its version, which counts its changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

struct PimItemRow {
  std::int64_t sid = 0;
  std::int64_t version = 1;
  std::string text;
};

class PimItemStore {
 public:
  explicit PimItemStore(Database& db) : db_(db) {}
  PimItemStore(const PimItemStore&) = delete;
  PimItemStore& operator=(const PimItemStore&) = delete;

  // The items of the user's kind, by SID.
  Result List(const std::string& user, int kind, std::vector<PimItemRow>& out);
  // kErrorNoSuchEntry when the user has no such item of the kind.
  Result Get(const std::string& user, int kind, std::int64_t sid, PimItemRow& out);
  // A new item at version 1; sets `row.sid` and `row.version`.
  Result Add(const std::string& user, int kind, PimItemRow& row);
  // The item's new text; its version grows by one and is set in `row`.
  Result Replace(const std::string& user, int kind, PimItemRow& row);
  Result Remove(const std::string& user, int kind, std::int64_t sid);

 private:
  Database& db_;
};

}  // namespace orv::service
