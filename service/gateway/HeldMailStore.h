// Mail a user's sender filters held back: never pushed, kept whole in
// DATA/service.db so that the operator can list it
// (`orvantide-service filter held USER`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

struct HeldMail {
  std::int64_t id = 0;
  std::string time;     // the mail's Date, as the client would see it
  std::string sender;   // the From address
  std::string subject;  // UTF-8
  std::string origin;   // "collected from ADDRESS" or "delivered"
  std::string message;  // the message as it came; filled by Hold only
};

class HeldMailStore {
 public:
  static Result CreateTables(Database& db);

  explicit HeldMailStore(Database& db) : db_(db) {}
  HeldMailStore(const HeldMailStore&) = delete;
  HeldMailStore& operator=(const HeldMailStore&) = delete;

  // Keeps `mail` for `user` and sets its id.
  Result Hold(const std::string& user, HeldMail& mail);
  // The user's held mail, oldest first, without the messages.
  Result List(const std::string& user, std::vector<HeldMail>& out);

 private:
  Database& db_;
};

}  // namespace orv::service
