/*
 * Takes Maildir file and folder names apart and builds them, purely as text; the mail directory
 * itself is not touched. Flags travel as a string of letters kept sorted and free of duplicates,
 * which parsing sets up and each single-letter edit restores. A flag edit is worked out as a
 * difference between two such strings and can then be replayed on whatever flags a file has by
 * that time. New unique parts draw on the clock, the process, a counter and the host.
 */
#include "store/maildir/MaildirNames.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>

#include "platform/Clock.h"

namespace orv {

bool ParseMaildirFileName(std::string_view name, MaildirFileName& parsed) {
  if (name.empty() || name.front() == '.' || name.find('/') != std::string_view::npos) return false;
  const std::size_t colon = name.find(':');
  parsed.unique = std::string(name.substr(0, colon));
  parsed.flags.clear();
  if (parsed.unique.empty()) return false;
  // An info that does not start with "2," still leaves a valid message, just without flags.
  if (colon != std::string_view::npos && name.substr(colon).starts_with(":2,")) {
    std::string flags(name.substr(colon + 3));
    // std::unique drops only neighbouring duplicates, so the sort has to come first: "SFS" becomes
    // "FSS", then "FS".
    std::sort(flags.begin(), flags.end());
    flags.erase(std::unique(flags.begin(), flags.end()), flags.end());
    parsed.flags = std::move(flags);
  }
  return true;
}

std::string ComposeMaildirFileName(const std::string& unique, const std::string& flags,
                                   bool inNew) {
  return inNew ? unique : unique + ":2," + flags;
}

std::string WithFlag(std::string flags, char letter, bool on) {
  // Erasing first keeps a letter that is already set from appearing twice.
  std::erase(flags, letter);
  if (on) flags += letter;
  std::sort(flags.begin(), flags.end());
  return flags;
}

bool HasFlag(std::string_view flags, char letter) {
  return flags.find(letter) != std::string_view::npos;
}

// "FS" to "RS" gives add "R" and remove "F"; applied to "FST", that yields "RST" and leaves the T
// alone.
MaildirFlagChange FlagChangeBetween(std::string_view before, std::string_view after) {
  MaildirFlagChange change;
  for (const char letter : after) {
    if (!HasFlag(before, letter)) change.add += letter;
  }
  for (const char letter : before) {
    if (!HasFlag(after, letter)) change.remove += letter;
  }
  return change;
}

std::string ApplyFlagChange(std::string flags, const MaildirFlagChange& change) {
  for (const char letter : change.remove) flags = WithFlag(flags, letter, false);
  for (const char letter : change.add) flags = WithFlag(flags, letter, true);
  return flags;
}

std::string NewMaildirUnique() {
  // Shared by all threads, so names made within the same microsecond still differ.
  static std::atomic<unsigned> counter{0};
  static const unsigned long long random =
      std::random_device{}() ^ (static_cast<unsigned long long>(std::random_device{}()) << 32);
  const FileTime now = Clock().UtcNow();
  const std::int64_t unixMs = UnixMsFromFileTime(now);
  // The last byte stays zero, which ends the loop below even if a long host name is cut off
  // without a terminator.
  char host[256] = "localhost";
  ::gethostname(host, sizeof(host) - 1);
  std::string safeHost;
  for (const char* c = host; *c != '\0'; ++c) {
    // "/" and ":" cannot stand in a file name's unique part.
    if (*c == '/')
      safeHost += "\\057";
    else if (*c == ':')
      safeHost += "\\072";
    else
      safeHost += *c;
  }
  char unique[128];
  // FileTime counts 100 ns ticks, so 12345678 ticks are 1234567 microseconds, of which 234567 is
  // printed.
  std::snprintf(unique, sizeof(unique), "%lld.M%06lluP%dQ%uR%016llx.",
                static_cast<long long>(unixMs / 1000),
                static_cast<unsigned long long>(now / 10 % 1'000'000), static_cast<int>(::getpid()),
                ++counter, random);
  return unique + safeHost;
}

std::string SubfolderDirectory(const std::string& parentDir, const std::string& name) {
  return parentDir + "." + name;
}

std::string FolderLeafName(const std::string& dir) {
  const std::size_t dot = dir.rfind('.');
  return dot == std::string::npos ? dir : dir.substr(dot + 1);
}

// The root also gives "", so a climb through the parents has to stop there itself.
std::string ParentFolderDirectory(const std::string& dir) {
  const std::size_t dot = dir.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : dir.substr(0, dot);
}

}  // namespace orv
