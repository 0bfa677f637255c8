// fuzz_settings: arbitrary bytes as a settings file that another program (or
// a damaged disk) left in the program directory. The first byte chooses the
// file: config.xml, filter.xml, folder.xml, local.xml, statistic.xml,
// rss.xml, mailwait.xml or site.xml, each loaded (and saved again from what
// was taken), or the stored password encoding, decoded and encoded again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "config/PasswordCodec.h"
#include "config/Settings.h"
#include "config/SettingsFiles.h"
#include "config/SiteSettings.h"
#include "platform/LogSink.h"

namespace {

std::string& Directory() {
  static std::string dir;
  return dir;
}

using Load = bool (*)(const std::string&, orv::SettingsData&);
using Save = orv::Result (*)(const std::string&, const orv::SettingsData&);

struct File {
  const char* name;
  Load load;
  Save save;
};

const File kFiles[] = {
    {orv::kConfigFile, orv::LoadConfig, orv::SaveConfig},
    {orv::kFilterFile, orv::LoadFilter, orv::SaveFilter},
    {orv::kFolderFile, orv::LoadFolder, orv::SaveFolder},
    {orv::kLocalFile, orv::LoadLocal, orv::SaveLocal},
    {orv::kStatisticFile, orv::LoadStatistic, orv::SaveStatistic},
    {orv::kCatalogueFile, orv::LoadCatalogue, orv::SaveCatalogue},
    {orv::kWaitListFile, orv::LoadWaitList, orv::SaveWaitList},
};
constexpr std::size_t kFileCount = sizeof(kFiles) / sizeof(kFiles[0]);

void Password(const std::string& text) {
  // A decoded password has no zero byte, so it comes back unchanged.
  const std::string password = orv::DecodePassword(text);
  if (orv::DecodePassword(orv::EncodePassword(password)) != password) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  char pattern[] = "/tmp/fuzz_settings.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) std::abort();
  Directory() = std::string(pattern) + "/";
  std::atexit([] { std::filesystem::remove_all(Directory()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t choice = data[0] % (kFileCount + 2);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string& dir = Directory();
  if (choice == kFileCount + 1) {
    Password(text);
    return 0;
  }
  const char* name = choice == kFileCount ? "site.xml" : kFiles[choice].name;
  {
    std::ofstream file(dir + name, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) return 0;
  }
  if (choice == kFileCount) {
    orv::LoadSiteSettings(dir);
    return 0;
  }
  orv::SettingsData settings;
  // The save prints what was taken; the disk is left alone (its fsync would
  // make every run slow).
  settings.saveOrder.SetFileWriter(
      [](const std::string&, std::string_view, mode_t) { return orv::S_OK; });
  // The run looks for crashes; the save's result is the writer's above.
  if (kFiles[choice].load(dir, settings)) static_cast<void>(kFiles[choice].save(dir, settings));
  return 0;
}
