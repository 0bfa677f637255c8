// The files of one save: printed from the record under the settings lock,
// written after it has been released, each atomically, in the order given.
// Internal to the settings subsystem: a change of the record goes through
// ChangeSettings (SettingsChange.h), which takes and writes one of these.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "platform/ResultCodes.h"

namespace orv {

enum class SettingsFile { kConfig, kFilter, kFolder, kLocal, kStatistic, kCatalogue, kWaitList };

class SettingsSave {
 public:
  SettingsSave() = default;  // saves nothing

  // Under the settings lock that guards `data`: prints `files` now. `dir`
  // ends in "/". An empty catalogue is not written (an empty rss.xml would
  // be set aside as broken at the next start).
  static SettingsSave Take(const std::string& dir, const SettingsData& data,
                           std::initializer_list<SettingsFile> files);
  // Under the same lock: prints `files` too, to be written after the ones
  // taken before.
  void Add(const std::string& dir, const SettingsData& data,
           std::initializer_list<SettingsFile> files);

  // Without the settings lock: writes the files in the order they were
  // given, each through a temporary file, fsync and rename. A file that a
  // later save has already replaced is left as it is. Returns 0 when every
  // file is on disk, E_OUTOFMEMORY when printing ran out of memory, else
  // the cause of the first file that could not be written (logged by name;
  // the file keeps its old content). `data`'s record must outlive the
  // call. Writes once; later calls do nothing and return 0.
  [[nodiscard]] Result Write();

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
