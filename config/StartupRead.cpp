// The read of all settings files at start.
#include "config/SettingsFiles.h"
#include "config/XmlFile.h"

namespace orv {
namespace {

using LoadFunction = bool (*)(const std::string&, SettingsData&);
using SaveFunction = Result (*)(const std::string&, const SettingsData&);

// Loads one file; when it was not read and nothing is left in its place (it
// was missing, or broken and set aside) writes it from the record, so every
// file exists after the first start. A broken file that could not be set
// aside is left alone rather than overwritten. A file that cannot be
// written is logged by its save, and the start goes on with the record's
// values: the next save of that file tries again.
void LoadOrCreate(const std::string& dir, const char* name, SettingsData& data, LoadFunction load,
                  SaveFunction save) {
  if (load(dir, data)) return;
  if (FileMissing(dir + name)) static_cast<void>(save(dir, data));
}

}  // namespace

// Each file is read on its own: one that fails is replaced by the record's
// values and never causes another file to be rewritten (a broken config.xml
// must not cost the user the filters in a good filter.xml).
void StartupRead(const std::string& dir, SettingsData& data) {
  LoadOrCreate(dir, kConfigFile, data, LoadConfig, SaveConfig);
  LoadOrCreate(dir, kFilterFile, data, LoadFilter, SaveFilter);
  LoadOrCreate(dir, kFolderFile, data, LoadFolder, SaveFolder);
  LoadOrCreate(dir, kStatisticFile, data, LoadStatistic, SaveStatistic);
  LoadOrCreate(dir, kLocalFile, data, LoadLocal, SaveLocal);
  (void)LoadCatalogue(dir, data);  // a failed read leaves the catalogue empty; nothing is written
  (void)LoadWaitList(dir,
                     data);  // a missing list is an empty one; the first mail that waits writes it
}

}  // namespace orv
