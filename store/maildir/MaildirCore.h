// The shared state of one Maildir store in this process: its tree, index,
// the snapshot of which message file is where, the advise connections and
// the inotify watcher. Every session and object of the store uses the same
// core; all its state is guarded by mutex(). Private to the Maildir* files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "store/EntryId.h"
#include "store/NotificationHub.h"
#include "store/maildir/MaildirIndex.h"
#include "store/maildir/MaildirNames.h"

namespace orv {

class MaildirTempFile;
class MaildirWatcher;

// The Message-ID of a message this store writes under `unique`.
inline std::string OwnMessageId(const std::string& unique) { return unique + "@orvantide"; }
// True when the file `unique` with `messageId` is one this store wrote.
bool IsOwnFile(const std::string& unique, const std::string& messageId,
               const std::string& storedId);

struct MaildirEntry {
  std::uint64_t identity = 0;
  std::string unique;
  std::string folder;  // "" is the Inbox
  bool inNew = true;
  std::string flags;
  std::string messageId;
  std::int64_t seq = 0;
  // The file's name as it is on disk: any name a Maildir reader accepts
  // ("UNIQUE:2,S" in new/, "UNIQUE" in cur/ ...), never rebuilt from the
  // parts above.
  std::string name;
};

class MaildirCore {
 public:
  // Opens the store NAME below `mailRoot` (ending in "/"): the tree
  // mailRoot/NAME/, the index mailRoot/NAME.db and the attachment data
  // still arriving in mailRoot/NAME.parts/. Scans the tree against the index
  // (rebuilding the index when it is new) and starts the watcher.
  [[nodiscard]] static Result Open(const std::string& mailRoot, const std::string& displayName,
                                   std::shared_ptr<MaildirCore>& core);
  ~MaildirCore();
  MaildirCore(const MaildirCore&) = delete;
  MaildirCore& operator=(const MaildirCore&) = delete;

  std::recursive_mutex& mutex() { return mutex_; }
  const std::string& displayName() const { return displayName_; }
  const std::string& root() const { return root_; }
  NotificationHub& hub() { return hub_; }
  MaildirIndex& index() { return index_; }

  EntryId StoreId() const;
  EntryId FolderId(const std::string& dir) const;
  EntryId MessageId(std::uint64_t identity) const;
  // The folder directory an ID names, when the folder exists.
  [[nodiscard]] bool FolderOf(const EntryId& id, std::string& dir);
  // The message identity an ID names (aliases resolved).
  [[nodiscard]] bool IdentityOf(const EntryId& id, std::uint64_t& identity);

  // ---- the rest is called with mutex() held ----

  bool HasFolder(const std::string& dir) const { return folders_.count(dir) != 0; }
  std::string FolderDisplayName(const std::string& dir) const;
  // The folder that holds `dir` in the folder hierarchy ("" for none).
  [[nodiscard]] bool ParentOf(const std::string& dir, std::string& parent) const;
  std::vector<std::string> Subfolders(const std::string& dir) const;
  // Creates (or finds) subfolder `name` of `parent`; `created` tells which.
  [[nodiscard]] Result CreateFolder(const std::string& parent, const std::string& name,
                                    std::string& dir, bool& created);

  // Applies what other programs changed on disk since the last call.
  void Refresh();
  // The messages of a folder in order of arrival (after a Refresh).
  std::vector<std::uint64_t> MessagesIn(const std::string& dir);
  // The entry as the snapshot has it, or null.
  const MaildirEntry* Find(std::uint64_t identity) const;
  // The entry, found on disk again if another program moved or renamed it;
  // null when the message is gone.
  const MaildirEntry* Locate(std::uint64_t identity);
  std::string PathOf(const MaildirEntry& entry) const;
  std::string FolderPath(const std::string& dir) const {
    return root_ + dir + (dir.empty() ? "" : "/");
  }
  std::string PartPath(std::uint64_t identity, std::int32_t attachment) const;

  // An identity for a new message with this unique part, unused so far.
  std::uint64_t ReserveIdentity(const std::string& unique);
  void ReleaseIdentity(std::uint64_t identity);
  // A new message deleted before its first save is never written.
  [[nodiscard]] bool Discard(std::uint64_t identity);
  bool IsDiscarded(std::uint64_t identity) const { return discarded_.count(identity) != 0; }
  std::int64_t NextSeq() { return nextSeq_++; }
  // Records a message file this store has just placed (and indexed).
  void Added(const MaildirEntry& entry);
  // Renames the message's file into cur/ with `change` made to the flags
  // the file has at the moment of the rename (looked up again when another
  // program renamed it first).
  [[nodiscard]] Result ChangeFlags(std::uint64_t identity, const MaildirFlagChange& change);
  // Puts the finished `file` in the place of the message's file, under the
  // name that file has at that moment, and leaves one file for the message
  // in its folder even when another program renamed the old one meanwhile.
  [[nodiscard]] Result ReplaceFile(std::uint64_t identity, MaildirTempFile& file);
  // Move and Delete change the file and announce the change once it is on
  // disk; when only the index write failed, that code (logged) is the answer.
  [[nodiscard]] Result Move(std::uint64_t identity, const std::string& destination);
  [[nodiscard]] Result Delete(std::uint64_t identity);

  // One batch per notification, in order.
  void Notify(std::uint32_t event, std::uint32_t objectType, const EntryId& id,
              const EntryId& parent, const EntryId& oldParent = {},
              std::vector<PropTag> changed = {});

 private:
  friend class MaildirWatcher;
  struct FileState {
    bool inNew = true;
    std::string flags;
    std::string name;
  };
  using Listing = std::map<std::string, FileState>;  // by unique part
  struct Arrival {
    std::string dir;
    std::string unique;
    FileState state;
    std::string messageId;
    std::string storedId;  // the store's own name beside the mail's Message-ID
  };

  MaildirCore(std::string mailRoot, std::string displayName);
  [[nodiscard]] Result Load();
  // Brings the folder set up to date; folders that appeared or went are
  // added to `dirty`.
  void ScanFolders(std::set<std::string>& dirty);
  Listing ListFolder(const std::string& dir) const;
  void Diff(const std::set<std::string>& dirty);
  std::vector<std::uint64_t> CompareListed(std::map<std::string, Listing>& listed);
  std::vector<Arrival> MatchArrivals(const std::map<std::string, Listing>& listed,
                                     std::vector<std::uint64_t>& missing);
  void FindElsewhere(std::map<std::string, Listing>& listed, std::vector<std::uint64_t>& missing);
  void ReadArrivals(std::vector<Arrival>& arrivals);
  void MovedTo(MaildirEntry& entry, const std::string& dir, const FileState& state);
  [[nodiscard]] bool TakeOverCopy(const MaildirEntry& original, std::vector<Arrival>& arrivals);
  void Index(const Arrival& arrival);
  void Forget(std::uint64_t identity);
  // Stops at the first failed index write and answers its code.
  [[nodiscard]] Result RebuildProps(const MaildirEntry& entry);
  // The paths and inodes of the files of `unique` in folder `dir`.
  std::vector<std::pair<std::string, ino_t>> FilesOf(const std::string& dir,
                                                     const std::string& unique) const;
  void RemoveOldTemporaryFiles(const std::string& dir);
  void RemoveParts(std::uint64_t identity);
  void RemoveOrphanParts();

  const std::string mailRoot_;
  const std::string displayName_;
  const std::string root_;
  const std::string partsDir_;
  const std::uint32_t storeTag_;

  std::recursive_mutex mutex_;
  MaildirIndex index_;
  bool rebuilding_ = false;
  std::set<std::string> folders_;
  std::map<std::uint64_t, MaildirEntry> entries_;
  std::map<std::string, std::uint64_t> byUnique_;
  std::map<std::string, std::set<std::uint64_t>> byFolder_;
  std::map<std::uint64_t, std::uint64_t> aliases_;
  std::set<std::uint64_t> reserved_;
  std::set<std::uint64_t> discarded_;
  std::int64_t nextSeq_ = 1;
  NotificationHub hub_;
  std::unique_ptr<MaildirWatcher> watcher_;
};

}  // namespace orv
