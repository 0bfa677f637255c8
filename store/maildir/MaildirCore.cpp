#include "store/maildir/MaildirCore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "base/Log.h"
#include "platform/Clock.h"
#include "store/FolderName.h"
#include "store/StoreRoles.h"
#include "store/maildir/MaildirFiles.h"
#include "store/maildir/MaildirRenameHook.h"
#include "store/maildir/MaildirWatcher.h"
#include "store/maildir/MimeMessage.h"

namespace orv {
namespace {

constexpr char kOutbox[] = ".Outbox";
// Maildir's rule: a file left in tmp/ for 36 hours is a leftover.
constexpr std::int64_t kTemporaryFileAgeSeconds = 36 * 3600;
// How often a rename is tried again after another program renamed the same
// file first.
constexpr int kRenameAttempts = 8;

bool IsRoleFolder(const std::string& dir) {
  return std::any_of(kStoreRoles.begin(), kStoreRoles.end(),
                     [&](const StoreRole& role) { return dir == role.maildirFolder; });
}

bool FileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

template <class Visit>
void ForEachName(const std::string& path, Visit visit) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) visit(std::string(entry->d_name));
  ::closedir(dir);
}

// A file another program is still writing (it wrote straight into new/ or
// cur/) is left until it is closed. A read lease is refused while any
// process has the file open for writing.
bool IsBeingWritten(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool writing = ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN;
  if (!writing) ::fcntl(fd, F_SETLEASE, F_UNLCK);
  ::close(fd);
  return writing;
}

// The Message-ID of the file and the store's own name in it, if any.
void ReadIdsOfFile(const std::string& path, std::string& messageId, std::string& storedId) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::unique_ptr<MimeMessage> message;
  const Result result = MimeMessage::Parse(fd, message);
  ::close(fd);
  if (result != S_OK) return;
  MimeContent content = message->ReadContent();
  messageId = std::move(content.messageId);
  storedId = std::move(content.storedId);
}

}  // namespace

// The store names a message it writes after the unique part of its file
// name: in its Message-ID, or beside the mail's own Message-ID; a copy
// that another program made has a file name of its own.
bool IsOwnFile(const std::string& unique, const std::string& messageId,
               const std::string& storedId) {
  return messageId == OwnMessageId(unique) || storedId == OwnMessageId(unique);
}

MaildirCore::MaildirCore(std::string mailRoot, std::string displayName)
    : mailRoot_(std::move(mailRoot)),
      displayName_(std::move(displayName)),
      root_(mailRoot_ + displayName_ + "/"),
      partsDir_(mailRoot_ + displayName_ + ".parts/"),
      storeTag_(HashName32(displayName_)) {}

MaildirCore::~MaildirCore() {
  // The thread ends before anything it uses goes.
  if (watcher_) watcher_->Stop();
}

Result MaildirCore::Open(const std::string& mailRoot, const std::string& displayName,
                         std::shared_ptr<MaildirCore>& core) {
  std::shared_ptr<MaildirCore> made(new MaildirCore(mailRoot, displayName));
  std::lock_guard<std::recursive_mutex> guard(made->mutex_);
  const Result result = made->Load();
  if (result != S_OK) return result;
  core = std::move(made);
  return S_OK;
}

Result MaildirCore::Load() {
  if (!IsMaildirFolder(root_)) return MAPI_E_NOT_FOUND;
  bool fresh = false;
  Result result = index_.Open(mailRoot_ + displayName_ + ".db", fresh);
  if (result != S_OK) return result;
  rebuilding_ = fresh;
  if (::mkdir(partsDir_.c_str(), 0700) != 0 && errno != EEXIST) return ResultFromErrno(errno);
  std::vector<IndexedMessage> rows;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> aliases;
  result = index_.LoadMessages(rows);
  if (result == S_OK) result = index_.LoadAliases(aliases);
  if (result != S_OK) return result;
  for (const IndexedMessage& row : rows) {
    // Where the file is and what it is called comes from the first listing.
    MaildirEntry entry{row.identity, row.unique,    row.folder, true,
                       {},           row.messageId, row.seq,    row.unique};
    byUnique_[entry.unique] = entry.identity;
    byFolder_[entry.folder].insert(entry.identity);
    entries_.emplace(entry.identity, std::move(entry));
    nextSeq_ = std::max(nextSeq_, row.seq + 1);
  }
  aliases_.insert(aliases.begin(), aliases.end());
  watcher_ = std::make_unique<MaildirWatcher>(*this);
  if (!watcher_->Start()) watcher_.reset();
  // Folders the index names but the disk lacks are looked at too, so their
  // messages count as gone (or moved).
  std::set<std::string> dirty;
  for (const auto& [folder, ids] : byFolder_) dirty.insert(folder);
  ScanFolders(dirty);
  Diff(dirty);
  rebuilding_ = false;
  for (const std::string& folder : folders_) RemoveOldTemporaryFiles(folder);
  RemoveOrphanParts();
  return S_OK;
}

EntryId MaildirCore::StoreId() const { return MakeEntryId({MAPI_STORE, storeTag_, 0}); }

EntryId MaildirCore::FolderId(const std::string& dir) const {
  return MakeEntryId({MAPI_FOLDER, storeTag_, HashName64(dir)});
}

EntryId MaildirCore::MessageId(std::uint64_t identity) const {
  return MakeEntryId({MAPI_MESSAGE, storeTag_, identity});
}

bool MaildirCore::FolderOf(const EntryId& id, std::string& dir) {
  EntryIdParts parts;
  if (!ParseEntryId(id, parts) || parts.objectType != MAPI_FOLDER || parts.storeTag != storeTag_) {
    return false;
  }
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  for (const std::string& folder : folders_) {
    if (HashName64(folder) == parts.identity) {
      dir = folder;
      return true;
    }
  }
  return false;
}

bool MaildirCore::IdentityOf(const EntryId& id, std::uint64_t& identity) {
  EntryIdParts parts;
  if (!ParseEntryId(id, parts) || parts.objectType != MAPI_MESSAGE || parts.storeTag != storeTag_) {
    return false;
  }
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  const auto alias = aliases_.find(parts.identity);
  identity = alias != aliases_.end() ? alias->second : parts.identity;
  return true;
}

std::string MaildirCore::FolderDisplayName(const std::string& dir) const {
  for (const StoreRole& role : kStoreRoles) {
    if (dir == role.maildirFolder) return role.displayName;
  }
  return FolderLeafName(dir);
}

bool MaildirCore::ParentOf(const std::string& dir, std::string& parent) const {
  if (IsRoleFolder(dir)) return false;
  parent = ParentFolderDirectory(dir);
  return true;
}

std::vector<std::string> MaildirCore::Subfolders(const std::string& dir) const {
  std::vector<std::string> children;
  for (const std::string& folder : folders_) {
    std::string parent;
    if (ParentOf(folder, parent) && parent == dir) children.push_back(folder);
  }
  return children;
}

Result MaildirCore::CreateFolder(const std::string& parent, const std::string& name,
                                 std::string& dir, bool& created) {
  created = false;
  if (!IsValidFolderName(name)) return E_INVALIDARG;
  dir = SubfolderDirectory(parent, name);
  if (IsRoleFolder(dir)) return MAPI_E_COLLISION;
  if (folders_.count(dir) != 0) return S_OK;
  const Result result = CreateMaildirFolder(FolderPath(dir), true);
  if (result != S_OK) return result;
  folders_.insert(dir);
  if (watcher_) watcher_->Watch(dir);
  created = true;
  return S_OK;
}

void MaildirCore::ScanFolders(std::set<std::string>& dirty) {
  std::set<std::string> found;
  if (IsMaildirFolder(root_)) found.insert("");
  ForEachName(root_, [&](const std::string& name) {
    if (name.size() > 1 && name[0] == '.' && name != ".." && IsMaildirFolder(root_ + name + "/")) {
      found.insert(name);
    }
  });
  for (const std::string& dir : found) {
    if (folders_.insert(dir).second) {
      // A tree made before the store wrote the file, or a folder another
      // program made, gets it now, so that Maildir++ tools see a subfolder.
      if (!dir.empty()) {
        if (const Result marked = MarkMaildirSubfolder(FolderPath(dir)); marked != S_OK) {
          logPair("A Maildir folder could not be given its maildirfolder file: ", dir);
        }
      }
      dirty.insert(dir);
      if (watcher_) watcher_->Watch(dir);
    }
  }
  for (auto it = folders_.begin(); it != folders_.end();) {
    if (found.count(*it) != 0) {
      ++it;
      continue;
    }
    dirty.insert(*it);
    if (watcher_) watcher_->Forget(*it);
    it = folders_.erase(it);
  }
}

MaildirCore::Listing MaildirCore::ListFolder(const std::string& dir) const {
  Listing listing;
  if (folders_.count(dir) == 0) return listing;
  for (const bool inNew : {true, false}) {
    ForEachName(FolderPath(dir) + (inNew ? "new" : "cur"), [&](const std::string& name) {
      MaildirFileName parsed;
      if (!ParseMaildirFileName(name, parsed)) return;
      listing.insert_or_assign(parsed.unique, FileState{inNew, parsed.flags, name});
    });
  }
  return listing;
}

void MaildirCore::Refresh() {
  if (!watcher_) {
    std::set<std::string> dirty(folders_.begin(), folders_.end());
    ScanFolders(dirty);
    Diff(dirty);
    return;
  }
  MaildirWatcher::Changes changes;
  watcher_->Drain(changes);
  if (changes.folders || changes.overflow) ScanFolders(changes.dirty);
  if (changes.overflow) changes.dirty.insert(folders_.begin(), folders_.end());
  if (!changes.dirty.empty()) Diff(changes.dirty);
}

// Compares the listed folders with the snapshot and announces the
// differences: flag changes, moves (by rename, or found in another folder),
// copies that replace a deleted original, arrivals and deletions.
void MaildirCore::Diff(const std::set<std::string>& dirty) {
  std::map<std::string, Listing> listed;
  for (const std::string& dir : dirty) listed[dir] = ListFolder(dir);
  std::vector<std::uint64_t> missing = CompareListed(listed);
  std::vector<Arrival> arrivals = MatchArrivals(listed, missing);
  if (!missing.empty()) FindElsewhere(listed, missing);
  ReadArrivals(arrivals);
  for (const std::uint64_t identity : missing) {
    const MaildirEntry entry = entries_.at(identity);
    if (TakeOverCopy(entry, arrivals)) continue;
    Forget(identity);
    // A failed write has its log line; the row left behind names a file
    // that is gone, which the next start finds missing again and removes.
    static_cast<void>(index_.DeleteMessage(identity));
    RemoveParts(identity);
    if (!rebuilding_) {
      Notify(fnevObjectDeleted, MAPI_MESSAGE, MessageId(identity), FolderId(entry.folder));
    }
  }
  for (const Arrival& arrival : arrivals) Index(arrival);
}

// Takes the listed flags of the known messages (a change is "modified" with
// one property) and returns the messages no longer in their folder.
std::vector<std::uint64_t> MaildirCore::CompareListed(std::map<std::string, Listing>& listed) {
  std::vector<std::uint64_t> missing;
  for (auto& [dir, listing] : listed) {
    const auto ids = byFolder_.find(dir);
    if (ids == byFolder_.end()) continue;
    for (const std::uint64_t identity : std::set<std::uint64_t>(ids->second)) {
      MaildirEntry& entry = entries_.at(identity);
      const auto file = listing.find(entry.unique);
      if (file == listing.end()) {
        missing.push_back(identity);
        continue;
      }
      const bool flagged = HasFlag(entry.flags, 'F') != HasFlag(file->second.flags, 'F');
      const bool changed = entry.flags != file->second.flags;
      entry.inNew = file->second.inNew;
      entry.flags = file->second.flags;
      entry.name = file->second.name;
      if (changed && !rebuilding_) {
        Notify(fnevObjectModified, MAPI_MESSAGE, MessageId(identity), FolderId(dir), {},
               {flagged ? PR_MSG_STATUS : PR_MESSAGE_FLAGS});
      }
    }
  }
  return missing;
}

// Listed files of missing messages are moves; files with an unknown unique
// part are arrivals.
std::vector<MaildirCore::Arrival> MaildirCore::MatchArrivals(
    const std::map<std::string, Listing>& listed, std::vector<std::uint64_t>& missing) {
  std::vector<Arrival> arrivals;
  for (const auto& [dir, listing] : listed) {
    for (const auto& [unique, state] : listing) {
      const auto known = byUnique_.find(unique);
      if (known == byUnique_.end()) {
        arrivals.push_back({dir, unique, state, {}, {}});
        continue;
      }
      MaildirEntry& entry = entries_.at(known->second);
      const auto gone = std::find(missing.begin(), missing.end(), entry.identity);
      if (entry.folder != dir && gone != missing.end()) {
        missing.erase(gone);
        MovedTo(entry, dir, state);
      }
      // Otherwise a second file with a name that is taken (a copy under the
      // same name) waits until the original has gone.
    }
  }
  return arrivals;
}

// A missing message may have moved into a folder that was not listed.
void MaildirCore::FindElsewhere(std::map<std::string, Listing>& listed,
                                std::vector<std::uint64_t>& missing) {
  for (const std::string& dir : folders_) {
    if (listed.count(dir) == 0) listed[dir] = ListFolder(dir);
  }
  std::erase_if(missing, [&](std::uint64_t identity) {
    MaildirEntry& entry = entries_.at(identity);
    for (const auto& [dir, listing] : listed) {
      const auto file = listing.find(entry.unique);
      if (dir == entry.folder || file == listing.end()) continue;
      MovedTo(entry, dir, file->second);
      return true;
    }
    return false;
  });
}

// Reads the Message-ID of each arrival; one still being written waits.
void MaildirCore::ReadArrivals(std::vector<Arrival>& arrivals) {
  std::erase_if(arrivals, [&](Arrival& arrival) {
    const std::string path =
        FolderPath(arrival.dir) + (arrival.state.inNew ? "new/" : "cur/") + arrival.state.name;
    if (IsBeingWritten(path)) return true;
    ReadIdsOfFile(path, arrival.messageId, arrival.storedId);
    return false;
  });
}

void MaildirCore::MovedTo(MaildirEntry& entry, const std::string& dir, const FileState& state) {
  const std::string from = entry.folder;
  byFolder_[from].erase(entry.identity);
  byFolder_[dir].insert(entry.identity);
  entry.folder = dir;
  entry.inNew = state.inNew;
  entry.flags = state.flags;
  entry.name = state.name;
  // A failed write has its log line; an index that still names the old
  // folder finds the file here at the next start, as a move.
  static_cast<void>(index_.UpdateFolder(entry.identity, dir));
  if (!rebuilding_) {
    Notify(fnevObjectMoved, MAPI_MESSAGE, MessageId(entry.identity), FolderId(dir), FolderId(from));
  }
}

// A mail program that moves a message by copying it and deleting the
// original leaves a new file with the same Message-ID in another folder:
// that file becomes the original message, entry ID and properties included,
// and the change is a move. Copies into the Outbox were announced as mail
// to send when they arrived and stay messages of their own.
bool MaildirCore::TakeOverCopy(const MaildirEntry& original, std::vector<Arrival>& arrivals) {
  if (original.messageId.empty()) return false;
  auto eligible = [&](const std::string& dir, const std::string& messageId) {
    return messageId == original.messageId && dir != original.folder && dir != kOutbox;
  };
  IndexedMessage row;
  const auto arrival = std::find_if(arrivals.begin(), arrivals.end(),
                                    [&](const Arrival& a) { return eligible(a.dir, a.messageId); });
  FileState state;
  if (arrival != arrivals.end()) {
    row = {0, arrival->unique, arrival->dir, arrival->messageId, NextSeq()};
    state = arrival->state;
    arrivals.erase(arrival);
  } else {
    const MaildirEntry* copy = nullptr;
    for (const auto& [identity, entry] : entries_) {
      if (eligible(entry.folder, entry.messageId) && entry.seq > original.seq &&
          (copy == nullptr || entry.seq > copy->seq) && !index_.HasProps(identity)) {
        copy = &entry;
      }
    }
    if (copy == nullptr) return false;
    row = {copy->identity, copy->unique, copy->folder, copy->messageId, copy->seq};
    state = {copy->inNew, copy->flags, copy->name};
    Forget(copy->identity);
    aliases_[row.identity] = original.identity;
  }
  if (index_.TakeOverFile(original.identity, row) != S_OK) return false;
  MaildirEntry& entry = entries_.at(original.identity);
  byUnique_.erase(entry.unique);
  entry.unique = row.unique;
  entry.seq = row.seq;
  byUnique_[entry.unique] = entry.identity;
  MovedTo(entry, row.folder, state);
  return true;
}

void MaildirCore::Index(const Arrival& arrival) {
  MaildirEntry entry{ReserveIdentity(arrival.unique),
                     arrival.unique,
                     arrival.dir,
                     arrival.state.inNew,
                     arrival.state.flags,
                     arrival.messageId,
                     NextSeq(),
                     arrival.state.name};
  ReleaseIdentity(entry.identity);
  // A failed write has its log line; a file the index lacks is found again
  // at the next start, under the same identity (a hash of its unique part).
  static_cast<void>(index_.InsertMessage(
      {entry.identity, entry.unique, entry.folder, entry.messageId, entry.seq}));
  Added(entry);
  // A file this store wrote whose index row was lost (the process ended
  // between the rename and the index commit) gets its properties back from
  // its headers, as a rebuild gives them: otherwise it would count as
  // another program's mail. A failed write has its log line; the message
  // stays, without what could not be kept (as if its file had not carried
  // it).
  if (rebuilding_ || IsOwnFile(arrival.unique, arrival.messageId, arrival.storedId)) {
    static_cast<void>(RebuildProps(entry));
  }
  if (rebuilding_) return;
  const EntryId id = MessageId(entry.identity);
  Notify(fnevObjectCreated, MAPI_MESSAGE, id, FolderId(entry.folder));
  // Whatever puts a message into the Outbox asks for it to be sent.
  if (entry.folder == kOutbox) Notify(fnevObjectMoved, MAPI_MESSAGE, id, FolderId(entry.folder));
}

void MaildirCore::Added(const MaildirEntry& entry) {
  byUnique_[entry.unique] = entry.identity;
  byFolder_[entry.folder].insert(entry.identity);
  entries_.insert_or_assign(entry.identity, entry);
}

void MaildirCore::Forget(std::uint64_t identity) {
  const auto found = entries_.find(identity);
  if (found == entries_.end()) return;
  byUnique_.erase(found->second.unique);
  byFolder_[found->second.folder].erase(identity);
  entries_.erase(found);
  std::erase_if(aliases_, [&](const auto& alias) { return alias.second == identity; });
}

// A lost index is rebuilt from the tree: what this store wrote into the
// files (the service's mail identity, the announced body length, the
// attachments' order numbers and pending sizes) comes back; marks do not.
Result MaildirCore::RebuildProps(const MaildirEntry& entry) {
  const int fd = ::open(PathOf(entry).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return S_OK;
  std::unique_ptr<MimeMessage> message;
  const Result parsed = MimeMessage::Parse(fd, message);
  ::close(fd);
  if (parsed != S_OK) return S_OK;
  const MimeContent content = message->ReadContent();
  std::vector<std::pair<std::int32_t, PropValue>> props;
  if (content.serviceMailId) {
    props.emplace_back(kMessageLevel,
                       PropValue::Long(PROP_SERVICE_MAIL_ID, *content.serviceMailId));
  }
  if (content.bodyFullLength) {
    props.emplace_back(kMessageLevel,
                       PropValue::Long(PROP_BODY_FULL_LENGTH, *content.bodyFullLength));
    const std::size_t have = content.body ? content.body->size() : 0;
    if (have < static_cast<std::size_t>(std::max(0, *content.bodyFullLength))) {
      props.emplace_back(kMessageLevel, PropValue::Long(PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE));
    }
  }
  for (std::size_t i = 0; i < content.attachments.size(); ++i) {
    const MimeAttachment& attachment = content.attachments[i];
    const auto number = static_cast<std::int32_t>(i);
    if (attachment.order) {
      props.emplace_back(number, PropValue::Long(PROP_ATTACH_ORDER, *attachment.order));
    }
    if (attachment.pending) {
      props.emplace_back(
          number,
          PropValue::Long(PR_ATTACH_SIZE, static_cast<std::int32_t>(attachment.pendingSize)));
      props.emplace_back(number, PropValue::Long(PROP_ATTACH_STATUS,
                                                 ATTACH_STATUS_CLIENT | ATTACH_STATUS_INCOMPLETE));
    }
  }
  for (const auto& [attachment, value] : props) {
    const Result result = index_.SetProp(entry.identity, attachment, value);
    if (result != S_OK) return result;
  }
  return S_OK;
}

std::vector<std::uint64_t> MaildirCore::MessagesIn(const std::string& dir) {
  Refresh();
  std::vector<std::uint64_t> ids;
  const auto found = byFolder_.find(dir);
  if (found == byFolder_.end()) return ids;
  ids.assign(found->second.begin(), found->second.end());
  std::sort(ids.begin(), ids.end(), [&](std::uint64_t a, std::uint64_t b) {
    return entries_.at(a).seq < entries_.at(b).seq;
  });
  return ids;
}

const MaildirEntry* MaildirCore::Locate(std::uint64_t identity) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto found = entries_.find(identity);
    if (found == entries_.end()) return nullptr;
    if (FileExists(PathOf(found->second))) return &found->second;
    if (attempt == 0) {
      Refresh();
    } else {
      // The events may not have been read yet: look at every folder.
      std::set<std::string> all(folders_.begin(), folders_.end());
      Diff(all);
    }
  }
  return nullptr;
}

std::string MaildirCore::PathOf(const MaildirEntry& entry) const {
  return FolderPath(entry.folder) + (entry.inNew ? "new/" : "cur/") + entry.name;
}

std::string MaildirCore::PartPath(std::uint64_t identity, std::int32_t attachment) const {
  char name[48];
  std::snprintf(name, sizeof(name), "%016" PRIx64 "-%d", identity, attachment);
  return partsDir_ + name;
}

std::uint64_t MaildirCore::ReserveIdentity(const std::string& unique) {
  for (std::uint32_t salt = 0;; ++salt) {
    const std::uint64_t identity = HashName64(unique, salt);
    if (identity != 0 && entries_.count(identity) == 0 && aliases_.count(identity) == 0 &&
        reserved_.count(identity) == 0) {
      reserved_.insert(identity);
      return identity;
    }
  }
}

void MaildirCore::ReleaseIdentity(std::uint64_t identity) {
  reserved_.erase(identity);
  discarded_.erase(identity);
}

bool MaildirCore::Discard(std::uint64_t identity) {
  if (reserved_.count(identity) == 0) return false;
  discarded_.insert(identity);
  return true;
}

const MaildirEntry* MaildirCore::Find(std::uint64_t identity) const {
  const auto found = entries_.find(identity);
  return found == entries_.end() ? nullptr : &found->second;
}

Result MaildirCore::ChangeFlags(std::uint64_t identity, const MaildirFlagChange& change) {
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
    if (Locate(identity) == nullptr) return MAPI_E_NOT_FOUND;
    MaildirEntry& entry = entries_.at(identity);
    const std::string flags = ApplyFlagChange(entry.flags, change);
    if (flags == entry.flags) return S_OK;
    const std::string from = PathOf(entry);
    const std::string name = ComposeMaildirFileName(entry.unique, flags, false);
    BeforeMaildirRename(from);
    if (::rename(from.c_str(), (FolderPath(entry.folder) + "cur/" + name).c_str()) != 0) {
      // Another program renamed the file first: the change is made to the
      // flags it gave it.
      if (errno == ENOENT) continue;
      return ResultFromErrno(errno);
    }
    entry.inNew = false;
    entry.flags = flags;
    entry.name = name;
    return SyncDirectory(FolderPath(entry.folder) + "cur/");
  }
  return MAPI_E_NOT_FOUND;
}

Result MaildirCore::ReplaceFile(std::uint64_t identity, MaildirTempFile& file) {
  const MaildirEntry* entry = Locate(identity);
  if (entry == nullptr) return MAPI_E_NOT_FOUND;
  const std::string dir = entry->folder;
  const std::string unique = entry->unique;
  const std::string path = PathOf(*entry);
  BeforeMaildirRename(path);
  const Result result = file.MoveTo(path);
  if (result != S_OK) return result;
  // A program that renamed the old file between the look-up and the rename
  // (a flag change) left it beside the new one: the new file, known by its
  // inode, takes the name the old one has now, with the flags set meanwhile.
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
    std::vector<std::string> others;
    std::string placed;
    for (const auto& [name, inode] : FilesOf(dir, unique)) {
      if (inode == file.inode())
        placed = name;
      else
        others.push_back(name);
    }
    // Done, or another program moved or deleted the new file already.
    if (others.empty() || placed.empty()) return S_OK;
    BeforeMaildirRename(placed);
    if (::rename(placed.c_str(), others.front().c_str()) != 0) {
      if (errno == ENOENT) continue;  // renamed again meanwhile
      return ResultFromErrno(errno);
    }
    Result synced = SyncDirectory(DirectoryOf(others.front()));
    if (synced == S_OK && DirectoryOf(placed) != DirectoryOf(others.front())) {
      synced = SyncDirectory(DirectoryOf(placed));
    }
    if (synced != S_OK) return synced;
  }
  logPair(
      "A message file that another program kept renaming while it was rewritten is left twice: ",
      path);
  return S_OK;
}

Result MaildirCore::Move(std::uint64_t identity, const std::string& destination) {
  if (folders_.count(destination) == 0) return MAPI_E_NOT_FOUND;
  const MaildirEntry* located = Locate(identity);
  if (located == nullptr) return MAPI_E_NOT_FOUND;
  MaildirEntry& entry = entries_.at(identity);
  if (entry.folder == destination) {
    Notify(fnevObjectMoved, MAPI_MESSAGE, MessageId(identity), FolderId(destination),
           FolderId(destination));
    return S_OK;
  }
  const std::string sub = entry.inNew ? "new/" : "cur/";
  const std::string from = PathOf(entry);
  const std::string to = FolderPath(destination) + sub + entry.name;
  if (::rename(from.c_str(), to.c_str()) != 0) return ResultFromErrno(errno);
  const std::string source = entry.folder;
  byFolder_[source].erase(identity);
  byFolder_[destination].insert(identity);
  entry.folder = destination;
  const Result indexed = index_.UpdateFolder(identity, destination);
  Result result = SyncDirectory(FolderPath(destination) + sub);
  if (result == S_OK) result = SyncDirectory(FolderPath(source) + sub);
  if (result != S_OK) return result;
  // The file has moved, so the move is announced even when the index missed
  // it; the index's code is the answer.
  Notify(fnevObjectMoved, MAPI_MESSAGE, MessageId(identity), FolderId(destination),
         FolderId(source));
  return indexed;
}

Result MaildirCore::Delete(std::uint64_t identity) {
  const MaildirEntry* located = Locate(identity);
  if (located == nullptr) return MAPI_E_NOT_FOUND;
  const std::string path = PathOf(*located);
  const std::string folder = located->folder;
  const std::string dir = FolderPath(folder) + (located->inNew ? "new/" : "cur/");
  if (::unlink(path.c_str()) != 0) return ResultFromErrno(errno);
  Forget(identity);
  const Result indexed = index_.DeleteMessage(identity);
  RemoveParts(identity);
  const Result result = SyncDirectory(dir);
  if (result != S_OK) return result;
  // The file is gone, so the deletion is announced even when the index
  // missed it; the index's code is the answer.
  Notify(fnevObjectDeleted, MAPI_MESSAGE, MessageId(identity), FolderId(folder));
  return indexed;
}

void MaildirCore::Notify(std::uint32_t event, std::uint32_t objectType, const EntryId& id,
                         const EntryId& parent, const EntryId& oldParent,
                         std::vector<PropTag> changed) {
  Notification notification;
  notification.eventType = event;
  notification.objectType = objectType;
  notification.entryId = id;
  notification.parentId = parent;
  notification.oldParentId = oldParent;
  notification.changedProperties = std::move(changed);
  hub_.Deliver({notification});
}

std::vector<std::pair<std::string, ino_t>> MaildirCore::FilesOf(const std::string& dir,
                                                                const std::string& unique) const {
  std::vector<std::pair<std::string, ino_t>> files;
  for (const char* sub : {"new/", "cur/"}) {
    const std::string path = FolderPath(dir) + sub;
    ForEachName(path, [&](const std::string& name) {
      MaildirFileName parsed;
      struct stat info {};
      if (ParseMaildirFileName(name, parsed) && parsed.unique == unique &&
          ::stat((path + name).c_str(), &info) == 0) {
        files.emplace_back(path + name, info.st_ino);
      }
    });
  }
  return files;
}

void MaildirCore::RemoveOldTemporaryFiles(const std::string& dir) {
  const std::int64_t now = UnixMsFromFileTime(Clock().UtcNow()) / 1000;
  const std::string tmp = FolderPath(dir) + "tmp/";
  ForEachName(tmp, [&](const std::string& name) {
    struct stat info {};
    if (name[0] == '.' || ::stat((tmp + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      return;
    if (now - info.st_mtime > kTemporaryFileAgeSeconds) ::unlink((tmp + name).c_str());
  });
}

void MaildirCore::RemoveParts(std::uint64_t identity) {
  const std::string prefix = PartPath(identity, 0).substr(partsDir_.size(), 17);
  ForEachName(partsDir_, [&](const std::string& name) {
    if (name.compare(0, prefix.size(), prefix) == 0) ::unlink((partsDir_ + name).c_str());
  });
}

void MaildirCore::RemoveOrphanParts() {
  ForEachName(partsDir_, [&](const std::string& name) {
    if (name[0] == '.') return;
    const std::uint64_t identity = std::strtoull(name.substr(0, 16).c_str(), nullptr, 16);
    if (entries_.count(identity) == 0) ::unlink((partsDir_ + name).c_str());
  });
}

}  // namespace orv
