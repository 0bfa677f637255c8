#include "protocol/pim/PimHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "base/Decimal.h"
#include "platform/AtomicFile.h"
#include "protocol/pim/CalendarText.h"
#include "protocol/pim/ContactText.h"

namespace orv {

namespace {

constexpr char kExportFile[] = "temp.vcf";

std::string Text(const PimItem& item) {
  if (const auto* c = std::get_if<PimContact>(&item)) return ContactToCardText(*c);
  if (const auto* a = std::get_if<PimAppointment>(&item)) return AppointmentToCalendarText(*a);
  return TaskToCalendarText(std::get<PimTask>(item));
}

// Fills the item from the text by its kind's reader; false when the text
// does not read.
bool FromText(std::string_view text, PimItem& item) {
  if (auto* c = std::get_if<PimContact>(&item)) return CardTextToContact(text, *c);
  if (auto* a = std::get_if<PimAppointment>(&item)) return CalendarTextToAppointment(text, *a);
  return CalendarTextToTask(text, std::get<PimTask>(item));
}

bool ChangedSince(const PimItem& item, std::string_view backup) {
  if (const auto* c = std::get_if<PimContact>(&item)) return ContactChangedSince(*c, backup);
  if (const auto* a = std::get_if<PimAppointment>(&item)) {
    return AppointmentChangedSince(*a, backup);
  }
  return TaskChangedSince(std::get<PimTask>(item), backup);
}

}  // namespace

PimOid OidFromText(const std::string& text) { return static_cast<PimOid>(ParseDecimal(text)); }

PimHelper::PimHelper(IPimStore* store, PimKind kind, std::string programDirectory)
    : store_(store),
      kind_(kind == PimKind::kEnterpriseContacts ? PimKind::kContacts : kind),
      folder_(std::move(programDirectory) + kPimBackupFolderName + "/") {}

std::string PimHelper::BackupPath(const std::string& oid) const {
  return folder_ + std::to_string(OidFromText(oid)) +
         (kind_ == PimKind::kContacts ? ".vcf" : ".vcs");
}

bool PimHelper::EnsureFolder() const {
  return ::mkdir(folder_.c_str(), 0700) == 0 || errno == EEXIST;
}

Result PimHelper::ItemText(PimOid oid, std::string& text) {
  if (store_ == nullptr) return E_FAIL;
  PimItem item;
  if (const Result read = store_->ReadItem(kind_, oid, item); read != S_OK) return read;
  try {
    text = Text(item);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

Result PimHelper::LoadItemIds() {
  oids_.clear();
  if (store_ == nullptr) return E_FAIL;
  return store_->ListItems(kind_, oids_);
}

bool PimHelper::ItemChanged(const std::string& oid) {
  std::string backup;
  if (store_ == nullptr || !ReadWholeFile(BackupPath(oid), backup)) return false;
  PimItem item;
  if (store_->ReadItem(kind_, OidFromText(oid), item) != S_OK) return false;
  return ChangedSince(item, backup);
}

Result PimHelper::DeleteItem(const std::string& oid) {
  if (store_ == nullptr) return E_FAIL;
  return store_->DeleteItem(kind_, OidFromText(oid));
}

Result PimHelper::SaveBackup(const std::string& oid) {
  std::string text;
  if (const Result made = ItemText(OidFromText(oid), text); made != S_OK) return made;
  if (!EnsureFolder() || !ReplaceFileAtomically(BackupPath(oid), text)) return E_FAIL;
  return S_OK;
}

Result PimHelper::DeleteBackup(const std::string& oid) {
  if (::unlink(BackupPath(oid).c_str()) != 0 && errno != ENOENT) return E_FAIL;
  return S_OK;
}

Result PimHelper::CreateItemFromData(std::string_view data, std::string& oid) {
  if (store_ == nullptr) return E_FAIL;
  PimItem item = EmptyItem(kind_);
  PimOid created = 0;
  if (const Result made = store_->CreateItem(item, created); made != S_OK) return made;
  const std::string text = std::to_string(created);
  if (!EnsureFolder() || !ReplaceFileAtomically(BackupPath(text), data)) return E_FAIL;
  // An unreadable text leaves the new item empty; it is kept all the same.
  if (FromText(data, item)) {
    if (const Result saved = store_->SaveItem(created, item); saved != S_OK) return saved;
  }
  oid += text;
  return S_OK;
}

Result PimHelper::ExportItem(const std::string& oid, std::string& data) {
  std::string text;
  if (const Result made = ItemText(OidFromText(oid), text); made != S_OK) return made;
  const std::string path = folder_ + kExportFile;
  std::string copied;
  const bool exported =
      EnsureFolder() && ReplaceFileAtomically(path, text) && ReadWholeFile(path, copied);
  ::unlink(path.c_str());
  if (!exported) return E_FAIL;
  data += copied;
  return S_OK;
}

}  // namespace orv
