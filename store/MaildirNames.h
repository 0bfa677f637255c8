// Maildir file and folder names. A message file is "UNIQUE" in new/ and
// "UNIQUE:2,FLAGS" in cur/; the unique part never changes while the message
// exists, whatever program renames it. Folders are Maildir++ directories:
// "" (the root) is the Inbox, ".Drafts" a top folder, ".Drafts.Old" its
// subfolder.
#pragma once

#include <string>
#include <string_view>

namespace orv {

struct MaildirFileName {
  std::string unique;
  std::string flags;  // sorted letters after ":2,"; empty in new/
};

// False for names that are not message files (dot files, empty names).
[[nodiscard]] bool ParseMaildirFileName(std::string_view name, MaildirFileName& parsed);
// The name in new/ (no flags) or cur/.
std::string ComposeMaildirFileName(const std::string& unique, const std::string& flags, bool inNew);
// `flags` with `letter` added or removed, sorted.
std::string WithFlag(std::string flags, char letter, bool on);
bool HasFlag(std::string_view flags, char letter);

// A fresh unique part: seconds, microseconds, process, counter, random, host.
std::string NewMaildirUnique();

// The directory of subfolder `name` of the folder in `parentDir`.
std::string SubfolderDirectory(const std::string& parentDir, const std::string& name);
// The last component of a folder directory: ".Drafts.Old" gives "Old".
std::string FolderLeafName(const std::string& dir);
// The directory of the folder that holds `dir` ("" for a top folder).
std::string ParentFolderDirectory(const std::string& dir);

}  // namespace orv
