// The error reports clients uploaded: the log file as it came and the
// user's description, kept whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ResultCodes.h"
#include "service/store/Database.h"

namespace orv::service {

struct ErrorReport {
  std::int64_t id = 0;
  std::string user;
  std::int64_t receivedMs = 0;  // Unix milliseconds
  std::string filename;         // the log's path on the client
  std::string describe;
  std::int64_t errortype = 0;
  std::string log;  // the bytes as uploaded; List leaves it empty
  std::int64_t logBytes = 0;
};

class ReportStore {
 public:
  explicit ReportStore(Database& db) : db_(db) {}
  ReportStore(const ReportStore&) = delete;
  ReportStore& operator=(const ReportStore&) = delete;

  // Stores the report and sets its id.
  Result Add(ErrorReport& report);
  // Every report without its log, oldest first.
  Result List(std::vector<ErrorReport>& out);
  // How many reports `user` sent since `sinceMs`, and their log bytes.
  Result Usage(const std::string& user, std::int64_t sinceMs, std::int64_t& count,
               std::int64_t& bytes);
  // kErrorNoSuchEntry for an unknown id.
  Result Find(std::int64_t id, ErrorReport& out);

 private:
  Database& db_;
};

}  // namespace orv::service
