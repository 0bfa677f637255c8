// Writing into a Maildir so that no program ever sees half a message: the
// file is written in tmp/, flushed to disk, renamed into new/ or cur/, and
// the directory is flushed too. Nothing writes into new/ or cur/ directly.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/ResultCodes.h"

namespace orv {

// The largest message file the store reads.
constexpr long long kMaxMessageFileBytes = 64LL * 1024 * 1024;

// The result code for a failed system call (ENOSPC and EDQUOT: the disk is
// full, STG_E_MEDIUMFULL; others MAPI_E_DISK_ERROR).
Result ResultFromErrno(int error);

// The directory of a file's path, with its "/".
std::string DirectoryOf(const std::string& path);

// Creates `path` (ending in "/") with cur/, new/ and tmp/ where missing; a
// `subfolder` (any folder but the root) also gets the empty file
// "maildirfolder" that Maildir++ tools look for.
Result CreateMaildirFolder(const std::string& path, bool subfolder);
// Gives the subfolder `path` (ending in "/") its "maildirfolder" file when
// it has none.
Result MarkMaildirSubfolder(const std::string& path);
bool IsMaildirFolder(const std::string& path);
// Flushes a directory's entries to disk.
Result SyncDirectory(const std::string& path);

// A file being written in a folder's tmp/. The destructor removes it unless
// it was renamed into place.
class MaildirTempFile {
 public:
  // Creates "FOLDER/tmp/UNIQUE" exclusively (mode 0600).
  Result Create(const std::string& folderPath, const std::string& unique);
  ~MaildirTempFile();
  MaildirTempFile() = default;
  MaildirTempFile(const MaildirTempFile&) = delete;
  MaildirTempFile& operator=(const MaildirTempFile&) = delete;

  int fd() const { return fd_; }
  // The file's inode, which tells it from other files after any rename.
  ino_t inode() const { return inode_; }
  Result Write(std::string_view bytes);
  // fsync and close; the file stays in tmp/.
  Result Finish();
  // Renames the finished file to `target` (a path in new/ or cur/, or an
  // existing message file it replaces) and flushes that directory.
  Result MoveTo(const std::string& target);

 private:
  std::string path_;
  int fd_ = -1;
  ino_t inode_ = 0;
  bool placed_ = false;
};

// Writes one message file into `folderPath` (ending in "/"): tmp/, fsync,
// rename to new/UNIQUE, fsync of the directories.
Result DeliverMessageFile(const std::string& folderPath, const std::string& unique,
                          std::string_view bytes);

}  // namespace orv
