// Maildir file and folder names. A message file is "UNIQUE" or
// "UNIQUE:INFO" in new/ or cur/, flags being the letters of an info
// "2,FLAGS"; the unique part never changes while the message exists,
// whatever program renames it. The store names its own files "UNIQUE" in
// new/ and "UNIQUE:2,FLAGS" in cur/. Folders are Maildir++ directories:
// "" (the root) is the Inbox, ".Drafts" a top folder, ".Drafts.Old" its
// subfolder.
#pragma once

#include <string>
#include <string_view>

namespace orv {

struct MaildirFileName {
  std::string unique;
  std::string flags;  // sorted letters after ":2,", in new/ as in cur/
};

// A flag change: letters to add and to remove, applied to the flags the
// file has when it is renamed, so that a flag another program set
// meanwhile stays.
struct MaildirFlagChange {
  std::string add;
  std::string remove;
};

// False for names that are not message files (dot files, empty names).
[[nodiscard]] bool ParseMaildirFileName(std::string_view name, MaildirFileName& parsed);
// The name in new/ (no flags) or cur/.
std::string ComposeMaildirFileName(const std::string& unique, const std::string& flags, bool inNew);
// `flags` with `letter` added or removed, sorted.
std::string WithFlag(std::string flags, char letter, bool on);
bool HasFlag(std::string_view flags, char letter);
// The change that turns `before` into `after`.
MaildirFlagChange FlagChangeBetween(std::string_view before, std::string_view after);
// `flags` with the change made, sorted.
std::string ApplyFlagChange(std::string flags, const MaildirFlagChange& change);

// A fresh unique part: seconds, microseconds, process, counter, random, host.
std::string NewMaildirUnique();

// The directory of subfolder `name` of the folder in `parentDir`.
std::string SubfolderDirectory(const std::string& parentDir, const std::string& name);
// The last component of a folder directory: ".Drafts.Old" gives "Old".
std::string FolderLeafName(const std::string& dir);
// The directory of the folder that holds `dir` ("" for a top folder).
std::string ParentFolderDirectory(const std::string& dir);

}  // namespace orv
