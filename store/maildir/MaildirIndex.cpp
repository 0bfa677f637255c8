#include "store/maildir/MaildirIndex.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/Log.h"

namespace orv {
namespace {

constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS message(
  identity INTEGER PRIMARY KEY,
  uniq TEXT NOT NULL UNIQUE,
  folder TEXT NOT NULL,
  message_id TEXT NOT NULL,
  seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS prop(
  identity INTEGER NOT NULL,
  attachment INTEGER NOT NULL,
  tag INTEGER NOT NULL,
  value,
  PRIMARY KEY(identity, attachment, tag)) WITHOUT ROWID;
DROP INDEX IF EXISTS prop_by_value;
CREATE INDEX IF NOT EXISTS prop_by_service_number ON prop(value)
  WHERE tag = 269484035 AND attachment = -1;
CREATE TABLE IF NOT EXISTS alias(
  alias INTEGER PRIMARY KEY,
  identity INTEGER NOT NULL);
)sql";

std::int64_t AsSigned(std::uint64_t value) { return static_cast<std::int64_t>(value); }

// The schema's partial index names the tag as a number.
static_assert(PROP_SERVICE_MAIL_ID == 269484035);

}  // namespace

class MaildirIndex::Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) statement_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return statement_ != nullptr; }
  Statement& Bind(int index, std::int64_t value) {
    if (ok()) sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& Bind(int index, const std::string& text) {
    if (ok())
      sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindValue(int index, const PropValue& value) {
    if (!ok()) return *this;
    switch (PropType(value.tag())) {
      case PT_LONG:
        sqlite3_bind_int64(statement_, index, value.AsLong());
        break;
      case PT_SYSTIME:
        sqlite3_bind_int64(statement_, index, AsSigned(value.AsTime()));
        break;
      case PT_UNICODE:
        Bind(index, value.AsText());
        break;
      default:
        sqlite3_bind_blob(statement_, index, value.AsBinary().data(),
                          static_cast<int>(value.AsBinary().size()), SQLITE_TRANSIENT);
    }
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return ok() ? sqlite3_step(statement_) : SQLITE_ERROR; }

  std::int64_t Integer(int column) { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) {
    const auto* text = sqlite3_column_text(statement_, column);
    return text == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(text),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }
  PropValue Value(int column, PropTag tag) {
    switch (PropType(tag)) {
      case PT_LONG:
        return PropValue::Long(tag, static_cast<std::int32_t>(Integer(column)));
      case PT_SYSTIME:
        return PropValue::Time(tag, static_cast<FileTime>(Integer(column)));
      case PT_UNICODE:
        return PropValue::Text(tag, Text(column));
      default: {
        const auto* data =
            static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
        const int size = sqlite3_column_bytes(statement_, column);
        return PropValue::Binary(tag, data == nullptr ? Bytes{} : Bytes(data, data + size));
      }
    }
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

MaildirIndex::~MaildirIndex() { Close(); }

void MaildirIndex::Close() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Result MaildirIndex::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? S_OK : MAPI_E_DISK_ERROR;
}

Result MaildirIndex::Written(const char* call, int status) {
  if (status == SQLITE_DONE || status == SQLITE_OK) return S_OK;
  logText(std::string("The store index could not be written (") + call +
          "): " + sqlite3_errmsg(db_));
  return (status & 0xFF) == SQLITE_FULL ? STG_E_MEDIUMFULL : MAPI_E_DISK_ERROR;
}

Result MaildirIndex::OpenAndCheck(const std::string& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) return MAPI_E_CORRUPT_DATA;
  ::chmod(path.c_str(), 0600);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  std::int64_t found = -1;
  {
    Statement check(db_, "PRAGMA quick_check");
    if (check.Step() != SQLITE_ROW || check.Text(0) != "ok") return MAPI_E_CORRUPT_DATA;
  }
  {
    Statement version(db_, "PRAGMA user_version");
    if (version.Step() == SQLITE_ROW) found = version.Integer(0);
  }
  if (found != 0 && found != kSchemaVersion) return MAPI_E_CORRUPT_DATA;
  // Small pages for a new database: a mail's rows touch four pages (its
  // row, the name index, its properties and their value index), each written
  // whole to the WAL. (An existing database keeps its page size.)
  // WAL: readers never wait for the writer; NORMAL: a power cut may lose
  // the last status bits, never the database.
  if (Execute("PRAGMA page_size=1024") != S_OK || Execute("PRAGMA journal_mode=WAL") != S_OK ||
      Execute("PRAGMA synchronous=NORMAL") != S_OK || Execute(kSchema) != S_OK) {
    return MAPI_E_CORRUPT_DATA;
  }
  return found == 0 ? Execute("PRAGMA user_version=1") : S_OK;
}

Result MaildirIndex::Open(const std::string& path, bool& fresh) {
  struct stat info {};
  fresh = ::stat(path.c_str(), &info) != 0;
  if (OpenAndCheck(path) == S_OK) return S_OK;
  Close();
  // Set the broken database aside with its journal files, so that nothing
  // of it is replayed into the new one.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string from = path + suffix;
    const std::string to = path + ".broken" + suffix;
    if (::rename(from.c_str(), to.c_str()) != 0 && ::stat(from.c_str(), &info) == 0) {
      return MAPI_E_DISK_ERROR;
    }
  }
  logPair("The store index could not be read and was set aside as ", path + ".broken");
  fresh = true;
  const Result result = OpenAndCheck(path);
  if (result != S_OK) Close();
  return result;
}

Result MaildirIndex::LoadMessages(std::vector<IndexedMessage>& rows) {
  Statement select(db_, "SELECT identity, uniq, folder, message_id, seq FROM message ORDER BY seq");
  int step;
  while ((step = select.Step()) == SQLITE_ROW) {
    rows.push_back(IndexedMessage{static_cast<std::uint64_t>(select.Integer(0)), select.Text(1),
                                  select.Text(2), select.Text(3), select.Integer(4)});
  }
  return step == SQLITE_DONE ? S_OK : MAPI_E_DISK_ERROR;
}

Result MaildirIndex::LoadAliases(std::vector<std::pair<std::uint64_t, std::uint64_t>>& aliases) {
  Statement select(db_, "SELECT alias, identity FROM alias");
  int step;
  while ((step = select.Step()) == SQLITE_ROW) {
    aliases.emplace_back(static_cast<std::uint64_t>(select.Integer(0)),
                         static_cast<std::uint64_t>(select.Integer(1)));
  }
  return step == SQLITE_DONE ? S_OK : MAPI_E_DISK_ERROR;
}

Result MaildirIndex::InsertMessage(const IndexedMessage& row) {
  Statement insert(db_,
                   "INSERT OR REPLACE INTO message(identity, uniq, folder, message_id, seq) "
                   "VALUES(?, ?, ?, ?, ?)");
  return Written("InsertMessage", insert.Bind(1, AsSigned(row.identity))
                                      .Bind(2, row.unique)
                                      .Bind(3, row.folder)
                                      .Bind(4, row.messageId)
                                      .Bind(5, row.seq)
                                      .Step());
}

Result MaildirIndex::UpdateFolder(std::uint64_t identity, const std::string& folder) {
  Statement update(db_, "UPDATE message SET folder = ? WHERE identity = ?");
  return Written("UpdateFolder", update.Bind(1, folder).Bind(2, AsSigned(identity)).Step());
}

Result MaildirIndex::TakeOverFile(std::uint64_t identity, const IndexedMessage& row) {
  Statement remove(db_, "DELETE FROM message WHERE identity = ?");
  Statement update(db_,
                   "UPDATE message SET uniq = ?, folder = ?, message_id = ?, seq = ? "
                   "WHERE identity = ?");
  Statement alias(db_, "INSERT OR REPLACE INTO alias(alias, identity) VALUES(?, ?)");
  Result result = Written("TakeOverFile", remove.Bind(1, AsSigned(row.identity)).Step());
  if (result == S_OK) {
    result = Written("TakeOverFile", update.Bind(1, row.unique)
                                         .Bind(2, row.folder)
                                         .Bind(3, row.messageId)
                                         .Bind(4, row.seq)
                                         .Bind(5, AsSigned(identity))
                                         .Step());
  }
  if (result != S_OK || row.identity == 0) return result;
  return Written("TakeOverFile",
                 alias.Bind(1, AsSigned(row.identity)).Bind(2, AsSigned(identity)).Step());
}

Result MaildirIndex::DeleteMessage(std::uint64_t identity) {
  for (const char* sql :
       {"DELETE FROM message WHERE identity = ?", "DELETE FROM prop WHERE identity = ?",
        "DELETE FROM alias WHERE identity = ?"}) {
    Statement remove(db_, sql);
    const Result result = Written("DeleteMessage", remove.Bind(1, AsSigned(identity)).Step());
    if (result != S_OK) return result;
  }
  return S_OK;
}

Result MaildirIndex::LoadProps(std::uint64_t identity, StoredProps& props) {
  Statement select(db_, "SELECT attachment, tag, value FROM prop WHERE identity = ?");
  select.Bind(1, AsSigned(identity));
  int step;
  while ((step = select.Step()) == SQLITE_ROW) {
    const auto attachment = static_cast<std::int32_t>(select.Integer(0));
    const auto tag = static_cast<PropTag>(select.Integer(1));
    props.insert_or_assign({attachment, tag}, select.Value(2, tag));
  }
  return step == SQLITE_DONE ? S_OK : MAPI_E_DISK_ERROR;
}

Result MaildirIndex::SetProp(std::uint64_t identity, std::int32_t attachment,
                             const PropValue& value) {
  Statement upsert(db_,
                   "INSERT OR REPLACE INTO prop(identity, attachment, tag, value) "
                   "VALUES(?, ?, ?, ?)");
  return Written("SetProp", upsert.Bind(1, AsSigned(identity))
                                .Bind(2, attachment)
                                .Bind(3, static_cast<std::int64_t>(value.tag()))
                                .BindValue(4, value)
                                .Step());
}

bool MaildirIndex::HasProps(std::uint64_t identity) {
  Statement select(db_, "SELECT 1 FROM prop WHERE identity = ? LIMIT 1");
  return select.Bind(1, AsSigned(identity)).Step() == SQLITE_ROW;
}

Result MaildirIndex::FindMessages(PropTag tag, std::int32_t value,
                                  std::vector<std::uint64_t>& identities) {
  // The service number is the one value looked up by every new mail: its
  // index holds only those rows, so a mail's other properties add no index
  // pages. The query names the index's terms literally, or SQLite would not
  // use a partial index.
  static_assert(kMessageLevel == -1);
  Statement select(
      db_,
      tag == PROP_SERVICE_MAIL_ID
          ? "SELECT identity FROM prop WHERE tag = 269484035 AND attachment = -1 AND value = ?3"
          : "SELECT identity FROM prop WHERE tag = ?1 AND value = ?3 AND attachment = ?2");
  select.Bind(1, static_cast<std::int64_t>(tag)).Bind(2, kMessageLevel).Bind(3, value);
  int step;
  while ((step = select.Step()) == SQLITE_ROW) {
    identities.push_back(static_cast<std::uint64_t>(select.Integer(0)));
  }
  return step == SQLITE_DONE ? S_OK : MAPI_E_DISK_ERROR;
}

Result MaildirIndex::Begin() {
  return Written("Begin", sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
}

Result MaildirIndex::Commit() {
  return Written("Commit", sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
}

void MaildirIndex::Rollback() {
  // A rollback that fails leaves nothing for the caller to do: the failed
  // change is what it reports, and this failure has its log line.
  static_cast<void>(Written("Rollback", sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr)));
}

}  // namespace orv
