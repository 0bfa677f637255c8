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
  [[nodiscard]] Result Open(const std::string& path, bool& fresh);

  [[nodiscard]] Result LoadMessages(std::vector<IndexedMessage>& rows);
  // Pairs (alias, identity): IDs that name a message under another identity.
  [[nodiscard]] Result LoadAliases(std::vector<std::pair<std::uint64_t, std::uint64_t>>& aliases);
  [[nodiscard]] Result InsertMessage(const IndexedMessage& row);
  [[nodiscard]] Result UpdateFolder(std::uint64_t identity, const std::string& folder);
  // The message `identity` is now the file of `row` (a copy that another
  // program made); `row.identity`, when not 0, becomes an alias of it.
  [[nodiscard]] Result TakeOverFile(std::uint64_t identity, const IndexedMessage& row);
  // Removes the message with its properties and aliases.
  [[nodiscard]] Result DeleteMessage(std::uint64_t identity);

  [[nodiscard]] Result LoadProps(std::uint64_t identity, StoredProps& props);
  [[nodiscard]] Result SetProp(std::uint64_t identity, std::int32_t attachment,
                               const PropValue& value);
  [[nodiscard]] bool HasProps(std::uint64_t identity);
  // The messages whose own (not an attachment's) property `tag` is `value`.
  [[nodiscard]] Result FindMessages(PropTag tag, std::int32_t value,
                                    std::vector<std::uint64_t>& identities);

  // Every write that fails is logged once, with the call and SQLite's
  // message, and answers STG_E_MEDIUMFULL (a full disk) or
  // MAPI_E_DISK_ERROR.

  // Groups changes into one transaction; Commit ends it.
  [[nodiscard]] Result Begin();
  [[nodiscard]] Result Commit();
  void Rollback();

 private:
  class Statement;
  [[nodiscard]] Result Execute(const char* sql);
  // S_OK for SQLite's `status` of a finished write; otherwise the log line
  // naming `call` and the store's code.
  [[nodiscard]] Result Written(const char* call, int status);
  [[nodiscard]] Result OpenAndCheck(const std::string& path);
  void Close();

  sqlite3* db_ = nullptr;
};

}  // namespace orv
