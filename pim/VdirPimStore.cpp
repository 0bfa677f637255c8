/*
 * Keeps each item's content in a file of its own and its OID in an index row that holds the file's
 * name. The public item calls take the mutex and then run TakeChanges, so the index has caught up
 * with the folders before an OID is looked up. From the OID, Path finds the file, and Read or
 * Write converts between its text and the item. Open has to succeed first, as TakeChanges refuses
 * to work until then.
 */
#include "pim/VdirPimStore.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <set>

#include "pim/ICalendarItem.h"
#include "pim/VCardContact.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Time.h"

namespace orv {

namespace {

// The position in this array also numbers watches_ and the rescan flags in TakeChanges, so the
// three must keep the same order and length.
constexpr PimKind kKinds[] = {PimKind::kContacts, PimKind::kAppointments, PimKind::kTasks};

// Enterprise contacts share the folder and the index rows of the plain contacts, so a kind is
// mapped here before it is compared or looked up.
PimKind Plain(PimKind kind) {
  return kind == PimKind::kEnterpriseContacts ? PimKind::kContacts : kind;
}

const char* FolderName(PimKind kind) {
  switch (Plain(kind)) {
    case PimKind::kAppointments:
      return "calendar";
    case PimKind::kTasks:
      return "tasks";
    default:
      return "contacts";
  }
}

std::string Extension(PimKind kind) { return Plain(kind) == PimKind::kContacts ? ".vcf" : ".ics"; }

// An item's file: the kind's extension, not hidden (the atomic writer's
// temporary files carry a suffix after it).
bool IsItemFile(const std::string& name, PimKind kind) {
  const std::string ext = Extension(kind);
  return name.size() > ext.size() && name[0] != '.' &&
         name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
}

// Four groups of eight hex digits and three dashes make 35 characters, which fit the buffer with
// the closing null.
std::string NewUid() {
  std::random_device random;
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%08x-%08x-%08x", random(), random(), random(), random());
  return text;
}

std::int64_t NowUnix() { return UnixMsFromFileTime(Clock().UtcNow()) / 1000; }

// The previous text goes along so that the writer can carry over what the item has no field for.
std::string Write(const PimItem& item, const std::string& previous, const std::string& uid) {
  if (const auto* c = std::get_if<PimContact>(&item)) return PimContactToVCard(*c, previous, uid);
  if (const auto* a = std::get_if<PimAppointment>(&item)) {
    return PimAppointmentToICalendar(*a, previous, uid, NowUnix());
  }
  return PimTaskToICalendar(std::get<PimTask>(item), previous, uid, NowUnix());
}

// The item is assigned only after its text has parsed, so a failure leaves the caller's item as it
// was.
bool Read(PimKind kind, const std::string& text, PimItem& item) {
  switch (Plain(kind)) {
    case PimKind::kAppointments: {
      PimAppointment a;
      if (!ICalendarToPimAppointment(text, a)) return false;
      item = a;
      return true;
    }
    case PimKind::kTasks: {
      PimTask t;
      if (!ICalendarToPimTask(text, t)) return false;
      item = t;
      return true;
    }
    default: {
      PimContact c;
      if (!VCardToPimContact(text, c)) return false;
      item = c;
      return true;
    }
  }
}

}  // namespace

VdirPimStore::VdirPimStore(std::string root, std::string indexPath)
    : root_(std::move(root)), indexPath_(std::move(indexPath)) {}

VdirPimStore::~VdirPimStore() {
  if (inotify_ >= 0) ::close(inotify_);
}

std::string VdirPimStore::Folder(PimKind kind) const { return root_ + FolderName(kind) + "/"; }

Result VdirPimStore::Open() {
  std::lock_guard lock(mutex_);
  ::mkdir(root_.c_str(), 0700);
  for (const PimKind kind : kKinds) {
    const std::string folder = Folder(kind);
    struct stat info {};
    // A failed mkdir is accepted when the path is already a directory. Since stat follows links, a
    // link to a directory will do as well.
    if (::mkdir(folder.c_str(), 0700) != 0 &&
        (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
      return E_FAIL;
    }
  }
  if (const Result opened = index_.Open(indexPath_); opened != S_OK) return opened;
  // The watches are set before the scan below. A file that arrives while the scan runs then leaves
  // an event for the next TakeChanges, whereas in the other order it could slip between the two.
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  for (std::size_t i = 0; i < 3 && inotify_ >= 0; ++i) {
    watches_[i] = ::inotify_add_watch(inotify_, Folder(kKinds[i]).c_str(),
                                      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
  }
  for (const PimKind kind : kKinds) {
    if (const Result scanned = Scan(kind); scanned != S_OK) return scanned;
  }
  open_ = true;
  return S_OK;
}

// Matches files and rows by name. With files a and b and rows b and c, the row of c is removed, a
// gets a new row, and b keeps its OID. The caller holds the mutex, which is not recursive, so the
// private methods must not lock it again.
Result VdirPimStore::Scan(PimKind kind) {
  std::set<std::string> files;
  DIR* dir = ::opendir(Folder(kind).c_str());
  if (dir == nullptr) return E_FAIL;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (IsItemFile(name, kind)) files.insert(name);
  }
  ::closedir(dir);
  std::vector<IndexedItem> items;
  if (const Result listed = index_.Items(Plain(kind), items); listed != S_OK) return listed;
  for (const IndexedItem& item : items) {
    // Erasing does two jobs: a result of 0 means that the row's file is gone, and the names left
    // in the set afterwards are the files without a row.
    if (files.erase(item.name) == 0) {
      if (const Result removed = index_.Remove(item.oid); removed != S_OK) return removed;
    }
  }
  for (const std::string& name : files) {
    PimOid oid = 0;
    if (const Result inserted = index_.Insert(Plain(kind), name, oid); inserted != S_OK) {
      return inserted;
    }
  }
  return S_OK;
}

// Each event names the file it is about, so a change costs one row; only
// a lost event (the queue overflowed) or a store without inotify scans.
Result VdirPimStore::TakeChanges() {
  if (!open_) return E_FAIL;
  bool rescan[3] = {inotify_ < 0, inotify_ < 0, inotify_ < 0};
  alignas(inotify_event) char buffer[8192];
  // The descriptor does not block, so read fails once the queue is drained, and that ends the
  // loop.
  for (ssize_t got; inotify_ >= 0 && (got = ::read(inotify_, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events vary in size: each is a fixed header followed by len bytes of name.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      for (std::size_t i = 0; i < 3; ++i) {
        if ((event->mask & IN_Q_OVERFLOW) != 0) rescan[i] = true;
        // An overflow event belongs to no watch and has no name, so its flag is set before this
        // check passes it over.
        if (event->wd != watches_[i] || event->len == 0) continue;
        const std::string name = event->name;
        if (!IsItemFile(name, kKinds[i])) continue;
        const bool gone = (event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0;
        // The store's own writes come back here too. A replaced file arrives as a move onto its
        // final name, which already has a row, hence the insert only if missing. A rename by
        // another program is a removal of the old name and an insert of the new one.
        const Result applied =
            gone ? index_.RemoveName(kKinds[i], name) : index_.InsertIfMissing(kKinds[i], name);
        if (applied != S_OK) return applied;
      }
    }
  }
  for (std::size_t i = 0; i < 3; ++i) {
    if (!rescan[i]) continue;
    if (const Result scanned = Scan(kKinds[i]); scanned != S_OK) return scanned;
  }
  return S_OK;
}

// An OID of another kind is refused, so a task cannot be read, overwritten or deleted as a
// contact.
Result VdirPimStore::Path(PimKind kind, PimOid oid, std::string& path) {
  IndexedItem item;
  if (index_.Find(oid, item) != S_OK || item.kind != Plain(kind)) return E_FAIL;
  path = Folder(kind) + item.name;
  return S_OK;
}

Result VdirPimStore::ListItems(PimKind kind, std::vector<PimOid>& oids) {
  std::lock_guard lock(mutex_);
  oids.clear();
  if (const Result taken = TakeChanges(); taken != S_OK) return taken;
  std::vector<IndexedItem> items;
  if (const Result listed = index_.Items(Plain(kind), items); listed != S_OK) return listed;
  for (const IndexedItem& item : items) oids.push_back(item.oid);
  return S_OK;
}

Result VdirPimStore::ReadItem(PimKind kind, PimOid oid, PimItem& item) {
  std::lock_guard lock(mutex_);
  std::string path;
  std::string text;
  if (TakeChanges() != S_OK || Path(kind, oid, path) != S_OK || !ReadWholeFile(path, text) ||
      !Read(kind, text, item)) {
    return E_FAIL;
  }
  return S_OK;
}

Result VdirPimStore::CreateItem(const PimItem& item, PimOid& oid) {
  std::lock_guard lock(mutex_);
  if (const Result taken = TakeChanges(); taken != S_OK) return taken;
  const PimKind kind = KindOf(item);
  const std::string uid = NewUid();
  const std::string name = uid + Extension(kind);
  // The file is written before its row, so a row is not added for a file that could not be
  // written. The UID inside and the file name come from the same string.
  if (!ReplaceFileAtomically(Folder(kind) + name, Write(item, "", uid), 0600)) return E_FAIL;
  // When the row cannot be added the file is taken away again, or a later scan would list an item
  // whose creation was reported as failed.
  if (index_.Insert(kind, name, oid) != S_OK) {
    ::unlink((Folder(kind) + name).c_str());
    return E_FAIL;
  }
  return S_OK;
}

Result VdirPimStore::SaveItem(PimOid oid, const PimItem& item) {
  std::lock_guard lock(mutex_);
  std::string path;
  if (TakeChanges() != S_OK || Path(KindOf(item), oid, path) != S_OK) return E_FAIL;
  std::string previous;
  // A file that cannot be read counts as empty, and the item is then written from its own fields.
  if (!ReadWholeFile(path, previous)) previous.clear();
  const std::string name = path.substr(path.rfind('/') + 1);
  // The file name without its extension serves as the UID, so "ab.vcf" gives "ab".
  const std::string uid = name.substr(0, name.size() - Extension(KindOf(item)).size());
  return ReplaceFileAtomically(path, Write(item, previous, uid), 0600) ? S_OK : E_FAIL;
}

Result VdirPimStore::DeleteItem(PimKind kind, PimOid oid) {
  std::lock_guard lock(mutex_);
  std::string path;
  if (TakeChanges() != S_OK || Path(kind, oid, path) != S_OK) return E_FAIL;
  // A file that is already gone counts as deleted, and its row is still removed. On other errors
  // the row stays, so the item remains listed.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return E_FAIL;
  return index_.Remove(oid);
}

}  // namespace orv
