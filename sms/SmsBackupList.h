// The digests of the SMS messages the service holds, kept in "sms.xml" in
// the program directory: root `sms`, one `md5` element per digest, in order.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "platform/ResultCodes.h"

namespace orv {

class SmsBackupList {
 public:
  // The file in `programDirectory` (ending in "/").
  static std::string PathIn(const std::string& programDirectory);

  // Replaces the list with the file's digests; a missing or broken file
  // gives an empty list.
  void Load(const std::string& path);
  // Replaces the file with the list (temporary file, fsync, rename); E_FAIL
  // when it cannot be written, the old file then untouched.
  Result Save(const std::string& path) const;

  bool Contains(const std::string& digest) const { return known_.count(digest) != 0; }
  void Append(const std::string& digest);
  // Keeps only the digests that `present` holds; the order stays.
  void KeepOnly(const std::vector<std::string>& present);

  const std::vector<std::string>& digests() const { return digests_; }

 private:
  std::vector<std::string> digests_;
  std::unordered_multiset<std::string> known_;
};

}  // namespace orv
