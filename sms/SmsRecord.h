// One SMS as the service and the backup files carry it, and the messages of
// one folder.
#pragma once

#include <string>
#include <vector>

namespace orv {

struct SmsRecord {
  std::string time;     // the delivery time as a mail time text; "" when none
  std::string from;     // the sender's number
  std::string to;       // the recipients' numbers, joined with ","
  std::string md5;      // the digest (SmsDigest)
  std::string content;  // the text, UTF-8

  bool operator==(const SmsRecord&) const = default;
};

// The messages of one SMS folder under its wire name ("draft", "in", "out",
// "sent", "recycle", or an Inbox subfolder's name on restore).
struct SmsFolderRecords {
  std::string name;
  std::vector<SmsRecord> messages;
};

}  // namespace orv
