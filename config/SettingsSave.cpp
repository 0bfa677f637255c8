/*
 * Prints settings files from the record while its lock is held and writes them later from the
 * printed copies. Add turns each named file into a piece with its own text, name, mode and
 * sequence number; Write passes the pieces to the record's SaveOrder, so that object must still
 * exist then. Running out of memory while printing is not thrown but remembered, and Write reports
 * it.
 */
#include "config/SettingsSave.h"

#include <new>

#include "config/RssCatalogue.h"
#include "config/SettingsFiles.h"
#include "config/SettingsText.h"

namespace orv {
namespace {

struct FileKind {
  const char* name;
  mode_t mode;  // config.xml holds passwords
};

FileKind KindOf(SettingsFile file) {
  switch (file) {
    case SettingsFile::kConfig:
      return {kConfigFile, 0600};
    case SettingsFile::kFilter:
      return {kFilterFile, 0644};
    case SettingsFile::kFolder:
      return {kFolderFile, 0644};
    case SettingsFile::kLocal:
      return {kLocalFile, 0644};
    case SettingsFile::kStatistic:
      return {kStatisticFile, 0644};
    case SettingsFile::kWaitList:
      return {kWaitListFile, 0644};
    case SettingsFile::kCatalogue:
      break;
  }
  return {kCatalogueFile, 0644};
}

std::string TextOf(SettingsFile file, const SettingsData& data) {
  switch (file) {
    case SettingsFile::kConfig:
      return ConfigText(data);
    case SettingsFile::kFilter:
      return FilterText(data);
    case SettingsFile::kFolder:
      return FolderText(data);
    case SettingsFile::kLocal:
      return LocalText(data);
    case SettingsFile::kStatistic:
      return StatisticText(data);
    case SettingsFile::kWaitList:
      return WaitListText(data);
    case SettingsFile::kCatalogue:
      break;
  }
  return data.catalogue->Print();
}

}  // namespace

SettingsSave SettingsSave::Take(const std::string& dir, const SettingsData& data,
                                std::initializer_list<SettingsFile> files) {
  SettingsSave save;
  save.Add(dir, data, files);
  return save;
}

void SettingsSave::Add(const std::string& dir, const SettingsData& data,
                       std::initializer_list<SettingsFile> files) {
  order_ = &data.saveOrder;
  // After a failed Add nothing more is printed, so Write cannot put part of a save on disk.
  if (!printed_) return;
  try {
    dir_ = dir;
    for (const SettingsFile file : files) {
      if (file == SettingsFile::kCatalogue && data.catalogue->Empty()) continue;
      const FileKind kind = KindOf(file);
      // The number is drawn under the settings lock, so a higher number means a later state of the
      // record. Write runs without that lock and needs it to leave a newer file alone.
      pieces_.push_back(Piece{static_cast<int>(file), data.saveOrder.Next(), kind.name,
                              TextOf(file, data), kind.mode});
    }
  } catch (const std::bad_alloc&) {
    // Pieces of earlier Add calls go too: the save is written whole or not at all.
    pieces_.clear();
    printed_ = false;
  }
}

// Stops at the first file that could not be written: the files of one save
// belong together (the user in config.xml, the registration in local.xml),
// so a later one is not written without an earlier one.
Result SettingsSave::Write() {
  Result written = printed_ ? S_OK : E_OUTOFMEMORY;
  for (const Piece& piece : pieces_) {
    written = order_->Write(piece.file, piece.sequence, dir_ + piece.name, piece.name, piece.text,
                            piece.mode);
    if (written != S_OK) break;
  }
  // Reset even after a failure, so a second call finds no pieces and returns S_OK.
  pieces_.clear();
  printed_ = true;
  return written;
}

}  // namespace orv
