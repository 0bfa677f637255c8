// Saving settings files without holding the settings lock while the disk
// works: the files are printed from the record under the lock, and written
// after it has been released, each atomically, in the order given.
//
//   SettingsSave save;
//   {
//     auto locked = settings.Lock();
//     locked->user.password = ...;
//     save = SettingsSave::Take(dir, *locked, {SettingsFile::kConfig});
//   }
//   save.Write();
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/Settings.h"

namespace orv {

enum class SettingsFile { kConfig, kFilter, kFolder, kLocal, kStatistic, kCatalogue };

class SettingsSave {
 public:
  SettingsSave() = default;  // saves nothing

  // Under the settings lock that guards `data`: prints `files` now. `dir`
  // ends in "/". An empty catalogue is not written (an empty rss.xml would
  // be set aside as broken at the next start).
  static SettingsSave Take(const std::string& dir, const SettingsData& data,
                           std::initializer_list<SettingsFile> files);

  // Without the settings lock: writes the files in the order they were
  // given, each through a temporary file, fsync and rename. A file that a
  // later save has already replaced is left as it is. Returns whether every
  // file is on disk (false also when printing ran out of memory); a file
  // that could not be written keeps its old content and is logged by name.
  // `data`'s record must outlive the call. Writes once; later calls do
  // nothing.
  bool Write();

 private:
  struct Piece {
    int file;
    std::uint64_t sequence;
    const char* name;
    std::string text;
    mode_t mode;
  };

  std::string dir_;
  SaveOrder* order_ = nullptr;
  std::vector<Piece> pieces_;
  bool printed_ = true;
};

}  // namespace orv
