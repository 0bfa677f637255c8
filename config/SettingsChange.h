// The one way to change the settings record and save it: the change runs
// under the settings lock and names the files it changed; they are printed there and
// written once the lock has been released, so a screen that only reads a
// setting never waits for the disk. The result is the save's.
//
//   const Result saved = ChangeSettings(settings, dir, [&](SettingsEdit& edit) {
//     edit->user.password = newPassword;
//     edit.Save({SettingsFile::kConfig});
//   });
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "config/Settings.h"
#include "config/SettingsSave.h"
#include "platform/ResultCodes.h"

namespace orv {

// The record while a change holds its lock, and the files it saves.
class SettingsEdit {
 public:
  SettingsEdit(const std::string& dir, SettingsData& data) : dir_(dir), data_(data) {}
  SettingsEdit(const SettingsEdit&) = delete;
  SettingsEdit& operator=(const SettingsEdit&) = delete;

  SettingsData* operator->() const { return &data_; }
  SettingsData& operator*() const { return data_; }

  // Prints `files` from the record as it is now, to be written after the
  // lock is released (after those of an earlier call). Call it once the
  // change is complete.
  void Save(std::initializer_list<SettingsFile> files) { save_.Add(dir_, data_, files); }

  // The files printed so far; the edit saves nothing more.
  SettingsSave Taken() { return std::move(save_); }

 private:
  const std::string& dir_;
  SettingsData& data_;
  SettingsSave save_;
};

// Runs `change(SettingsEdit&)` under the settings lock, then writes the
// files it saved (in `dir`, ending in "/"). Returns 0 when they are on disk
// (or none was named), else the cause of the first that could not be
// written, which is logged once by file name; the record keeps the change.
template <class Change>
[[nodiscard]] Result ChangeSettings(Settings& settings, const std::string& dir, Change&& change) {
  SettingsSave save;
  {
    auto locked = settings.Lock();
    SettingsEdit edit(dir, *locked);
    change(edit);
    save = edit.Taken();
  }
  return save.Write();
}

}  // namespace orv
