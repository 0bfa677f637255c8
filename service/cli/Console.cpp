#include "service/cli/Console.h"

#include <filesystem>
#include <ostream>

#include "service/base/ServiceOptions.h"

namespace orv::service {

int UsageError(Console& console, std::string_view command, const std::string& message) {
  console.err << "orvantide-service " << command << ": " << message << "\n"
              << "Try 'orvantide-service " << command << " --help'.\n";
  return kExitUsage;
}

int Failure(Console& console, const std::string& message) {
  console.err << "orvantide-service: " << message << "\n";
  return kExitFailure;
}

std::string MissingDataFolder(const std::string& dir) {
  std::error_code error;
  if (std::filesystem::exists(dir, error)) return {};
  return "the data folder " + dir +
         " does not exist (give the folder the service runs with; 'serve' and 'user add' "
         "create a new one)";
}

int OpenStore(Console& console, std::string_view command, const ParsedArgs& args,
              std::unique_ptr<Store>& store, bool createsData) {
  const std::string* data = args.Value("data");
  if (data == nullptr || data->empty())
    return UsageError(console, command, "--data DIR is required");
  if (!createsData) {
    const std::string missing = MissingDataFolder(*data);
    if (!missing.empty()) return Failure(console, missing);
  }
  std::string error;
  if (Store::Open(*data, ServiceOptions{}.sessionIdleMs, store, error) != S_OK) {
    return Failure(console, error);
  }
  return kExitOk;
}

}  // namespace orv::service
