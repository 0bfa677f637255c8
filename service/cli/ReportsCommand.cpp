#include "service/cli/ReportsCommand.h"

#include <ostream>

#include "service/base/ServiceCodes.h"
#include "service/cli/CommandSupport.h"

namespace orv::service {
namespace {

constexpr const char* kHelp = R"(Usage: orvantide-service reports list --data DIR
       orvantide-service reports show ID --data DIR

list names every error report clients uploaded; show prints one: who sent
it and when, the description, and the client's log as it was uploaded
(control characters but tab, CR and LF shown as "?").
)";

int Check(Console& console, const ParsedArgs& args) {
  const std::string verb = args.positional.empty() ? std::string() : args.positional[0];
  if (verb == "list") {
    return args.positional.size() == 1 ? kExitOk
                                       : UsageError(console, "reports", "list takes no ID");
  }
  if (verb != "show") return UsageError(console, "reports", "expected list or show");
  if (args.positional.size() != 2) return UsageError(console, "reports", "show needs one ID");
  std::int64_t id = 0;
  int wrong = kExitOk;
  if (!ParseIdWord(console, "reports", args.positional[1], id, wrong)) return wrong;
  return kExitOk;
}

int List(Console& console, Store& store) {
  std::vector<ErrorReport> reports;
  if (store.reports().List(reports) != S_OK) return Failure(console, "cannot read the reports");
  for (const ErrorReport& report : reports) {
    console.out << report.id << " " << UtcText(report.receivedMs) << " " << report.user << " "
                << report.logBytes << " log bytes \"" << ShortText(report.describe) << "\"\n";
  }
  if (reports.empty()) console.out << "no error reports\n";
  return kExitOk;
}

int Show(Console& console, Store& store, std::int64_t id) {
  ErrorReport report;
  const Result found = store.reports().Find(id, report);
  if (found == kErrorNoSuchEntry) return Failure(console, "no report " + std::to_string(id));
  if (found != S_OK) return Failure(console, "cannot read the report");
  console.out << "report " << report.id << " from " << report.user << " at "
              << UtcText(report.receivedMs) << "\n"
              << "file: " << ShortText(report.filename) << "\n"
              << "type: " << report.errortype << "\n"
              << "description: " << Displayable(report.describe) << "\n"
              << "log (" << report.logBytes << " bytes):\n"
              << Displayable(report.log);
  if (!report.log.empty() && report.log.back() != '\n') console.out << "\n";
  return kExitOk;
}

int Run(Console& console, Store& store, const ParsedArgs& args) {
  if (args.positional[0] == "list") return List(console, store);
  std::int64_t id = 0;
  int wrong = kExitOk;
  if (!ParseIdWord(console, "reports", args.positional[1], id, wrong)) return wrong;
  return Show(console, store, id);
}

}  // namespace

int RunReports(const std::vector<std::string>& args, Console& console) {
  return RunStoreCommand(args, console, {"reports", kHelp, {}, &Check, &Run});
}

}  // namespace orv::service
