// The SQLite database beside a Maildir store: the index from entry IDs to
// message files and the client's own properties of messages and attachments.
// WAL mode, so the listener and the writer (and another program) read while
// one writes. Everything in it can be rebuilt from the tree except status
// bits. Used under the store's lock.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/PropValue.h"

namespace orv {

struct IndexedMessage {
  std::uint64_t identity = 0;
  std::string unique;
  std::string folder;
  std::string messageId;
  std::int64_t seq = 0;
};

// Properties of one message: key (attachment number, tag); -1 is the message.
using StoredProps = std::map<std::pair<std::int32_t, PropTag>, PropValue>;
constexpr std::int32_t kMessageLevel = -1;

class MaildirIndex {
 public:
  MaildirIndex() = default;
  ~MaildirIndex();
  MaildirIndex(const MaildirIndex&) = delete;
  MaildirIndex& operator=(const MaildirIndex&) = delete;

  // Opens or creates the database. One that cannot be opened or fails its
  // check is set aside as PATH.broken (one log line) and replaced by a new
  // one. `fresh` tells whether the index starts empty, so that the caller
  // rebuilds it from the tree.
  Result Open(const std::string& path, bool& fresh);

  Result LoadMessages(std::vector<IndexedMessage>& rows);
  // Pairs (alias, identity): IDs that name a message under another identity.
  Result LoadAliases(std::vector<std::pair<std::uint64_t, std::uint64_t>>& aliases);
  Result InsertMessage(const IndexedMessage& row);
  Result UpdateFolder(std::uint64_t identity, const std::string& folder);
  // The message `identity` is now the file of `row` (a copy that another
  // program made); `row.identity`, when not 0, becomes an alias of it.
  Result TakeOverFile(std::uint64_t identity, const IndexedMessage& row);
  // Removes the message with its properties and aliases.
  Result DeleteMessage(std::uint64_t identity);

  Result LoadProps(std::uint64_t identity, StoredProps& props);
  Result SetProp(std::uint64_t identity, std::int32_t attachment, const PropValue& value);
  bool HasProps(std::uint64_t identity);

  // Groups changes into one transaction; Commit ends it.
  Result Begin();
  Result Commit();
  void Rollback();

 private:
  class Statement;
  Result Execute(const char* sql);
  Result OpenAndCheck(const std::string& path);
  void Close();

  sqlite3* db_ = nullptr;
};

}  // namespace orv
