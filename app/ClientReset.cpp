#include "app/ClientReset.h"

#include <filesystem>
#include <system_error>

#include "app/OrvantideApp.h"
#include "base/Log.h"
#include "config/SettingsChange.h"
#include "config/SettingsFiles.h"

namespace orv {

Result ResetClient(IApplication& app) {
  const std::string& dir = app.GetProgramDirectory();
  // A file that cannot be written is logged by its save; the reset goes on.
  static_cast<void>(ChangeSettings(app.GetSettings(), dir, [](SettingsEdit& s) {
    s->Reset();
    s.Save({SettingsFile::kStatistic, SettingsFile::kLocal, SettingsFile::kConfig,
            SettingsFile::kFilter, SettingsFile::kWaitList});
  }));
  const Result purged = app.CleanClientStore(-1);
  if (purged != S_OK) {
    logNumber("The client's mail could not be deleted: ", purged);
    return purged;
  }
  // remove_all removes links, never what they point to.
  std::error_code error;
  std::filesystem::remove_all(dir + kPimBackupFolder, error);
  if (error) logPair("The folder could not be removed: ", dir + kPimBackupFolder);
  return S_OK;
}

}  // namespace orv
