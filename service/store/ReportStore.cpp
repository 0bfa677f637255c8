/*
 * Stores uploaded error reports in the reports table and reads them back, under the database
 * mutex. Add gives a report its id, by which Find returns it with its log; List gives only the
 * log's size. Usage adds up a user's reports from a given time on, so a caller can measure how
 * much that user has sent. List and Find fill their output only after a successful read.
 */
#include "service/store/ReportStore.h"

#include "service/base/ServiceCodes.h"
#include "service/store/Statement.h"

namespace orv::service {

Result ReportStore::Add(ErrorReport& report) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement insert(db_,
                   "INSERT INTO reports(user, received_ms, filename, describe, errortype, log) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Bind(1, report.user)
      .Bind(2, report.receivedMs)
      .Bind(3, report.filename)
      .Bind(4, report.describe)
      .Bind(5, report.errortype)
      .BindBlob(6, report.log);
  if (insert.Run() != S_OK) return E_FAIL;
  report.id = sqlite3_last_insert_rowid(db_.Handle());
  // Set from the string in memory; it equals the length(log) that List reads, as the log is bound
  // as a blob.
  report.logBytes = static_cast<std::int64_t>(report.log.size());
  return S_OK;
}

Result ReportStore::List(std::vector<ErrorReport>& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT id, user, received_ms, filename, describe, errortype, length(log) "
                   "FROM reports ORDER BY id");
  std::vector<ErrorReport> reports;
  while (select.Step()) {
    // Values are matched to the fields of ErrorReport by position, so the struct, the columns and
    // this list must keep the same order. The empty string takes the place of the log.
    reports.push_back({select.Int(0), select.Text(1), select.Int(2), select.Text(3), select.Text(4),
                       select.Int(5), std::string(), select.Int(6)});
  }
  if (select.Failed()) return E_FAIL;
  out = std::move(reports);
  return S_OK;
}

Result ReportStore::Find(std::int64_t id, ErrorReport& out) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  Statement select(db_,
                   "SELECT id, user, received_ms, filename, describe, errortype, log "
                   "FROM reports WHERE id = ?1");
  select.Bind(1, id);
  if (!select.Step()) return select.Failed() ? E_FAIL : kErrorNoSuchEntry;
  std::string log = select.Blob(6);
  // Taken before the log is moved into out, since a moved-from string no longer has a size to rely
  // on.
  const auto bytes = static_cast<std::int64_t>(log.size());
  out = {select.Int(0),  select.Text(1), select.Int(2),  select.Text(3),
         select.Text(4), select.Int(5),  std::move(log), bytes};
  return S_OK;
}

Result ReportStore::Usage(const std::string& user, std::int64_t sinceMs, std::int64_t& count,
                          std::int64_t& bytes) {
  std::lock_guard<std::mutex> guard(db_.Mutex());
  // The time limit is inclusive: with reports at 1000, 2000 and 3000, a sinceMs of 2000 counts
  // two. When none match, count and bytes are both 0.
  Statement select(db_,
                   "SELECT count(*), coalesce(sum(length(log)), 0) FROM reports "
                   "WHERE user = ?1 AND received_ms >= ?2");
  select.Bind(1, user).Bind(2, sinceMs);
  if (!select.Step()) return E_FAIL;
  count = select.Int(0);
  bytes = select.Int(1);
  return S_OK;
}

}  // namespace orv::service
