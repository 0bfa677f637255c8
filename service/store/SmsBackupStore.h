// The SMS messages users backed up, by user, folder and digest: a message
// that is uploaded again into the same folder is kept once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

struct BackedUpSms {
  std::string folder;  // the client's folder name ("in", "sent", ...)
  std::string md5;
  std::string time;
  std::string from;
  std::string to;
  std::string content;
};

class SmsBackupStore {
 public:
  explicit SmsBackupStore(Database& db) : db_(db) {}
  SmsBackupStore(const SmsBackupStore&) = delete;
  SmsBackupStore& operator=(const SmsBackupStore&) = delete;

  // Keeps the messages for `user` in one transaction; one already held in
  // its folder is left as it is. E_FAIL when they could not be stored (none
  // is then).
  Result Add(const std::string& user, const std::vector<BackedUpSms>& messages);
  // Every message of `user`, in the order they were first stored.
  Result List(const std::string& user, std::vector<BackedUpSms>& out);

 private:
  Database& db_;
};

}  // namespace orv::service
