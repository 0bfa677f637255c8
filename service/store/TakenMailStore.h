// The Message-IDs of the mail each user's clients sent and the service
// took, so that a client that sends the same mail again (its first answer
// was lost) gets success and nothing is delivered twice.
#pragma once

#include <string>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

class TakenMailStore {
 public:
  explicit TakenMailStore(Database& db) : db_(db) {}
  TakenMailStore(const TakenMailStore&) = delete;
  TakenMailStore& operator=(const TakenMailStore&) = delete;

  // Whether `user` has sent a mail with `messageId` that was taken.
  Result Known(const std::string& user, const std::string& messageId, bool& known);
  // Records it as taken; recording it twice is no failure.
  Result Record(const std::string& user, const std::string& messageId);

 private:
  Database& db_;
};

}  // namespace orv::service
