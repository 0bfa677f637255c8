/*
 * Replaces a file by filling a temporary one in the same directory and renaming it over the
 * target, so readers see either the old content or the new. The temporary name is built from the
 * target's name, a fixed mark and mkstemp's characters, and the cleanup recognises leftovers by
 * that same pattern. Reading collects the whole file under a size limit before the caller's string
 * is touched.
 */
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace orv {
namespace {

// The temporary file of a replacement is the target's name with this suffix
// and mkstemp's six letters or digits.
constexpr std::string_view kTemporaryMark = ".tmp-";
// Both the template for mkstemp and the length check in IsTemporaryOf depend on this, so the two
// stay in step.
constexpr std::string_view kTemporaryPattern = "XXXXXX";

// write may take only part of the content, so the rest is offered again until nothing is left. An
// interrupted call is simply repeated.
bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The slash is kept, so "/a/b" gives "/a/", and a file directly under the root gives "/" rather
// than an empty path.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Whether `entry` is a temporary name that a replacement of `name` makes.
bool IsTemporaryOf(const std::string& entry, const std::string& name) {
  // For "a.vcf" the stem is 5 + 5 = 10 characters, so only entries of 16 characters can match.
  const std::size_t stem = name.size() + kTemporaryMark.size();
  if (entry.size() != stem + kTemporaryPattern.size() || entry.compare(0, name.size(), name) != 0 ||
      entry.compare(name.size(), kTemporaryMark.size(), kTemporaryMark) != 0) {
    return false;
  }
  return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(stem), entry.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  // mkstemp writes the chosen name into its argument, which therefore has to be a writable buffer
  // with a closing null.
  std::vector<char> temp(path.begin(), path.end());
  temp.insert(temp.end(), kTemporaryMark.begin(), kTemporaryMark.end());
  temp.insert(temp.end(), kTemporaryPattern.begin(), kTemporaryPattern.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // fchmod is not subject to the umask, so the file gets the mode exactly as given.
  bool ok = ::fchmod(fd, mode) == 0;
  // The data is flushed before the rename. Otherwise a crash could leave the final name on a file
  // whose content never reached the disk.
  ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
  // close stands first so that it runs after a failed step too and the descriptor is not leaked.
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.data(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.data());
    return false;
  }
  // Make the rename itself durable.
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place here, so a directory that cannot be opened does not turn the
  // result into a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::vector<std::string> RemoveLeftoverTemporaryFiles(const std::string& dir,
                                                      const std::vector<std::string>& names) {
  std::vector<std::string> removed;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return removed;
  while (const dirent* item = ::readdir(listing)) {
    const std::string entry = item->d_name;
    const bool ours = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return IsTemporaryOf(entry, name);
    });
    struct stat info {};
    const std::string path = dir + entry;
    // lstat does not follow links, so a symbolic link with a matching name is not a regular file
    // and stays.
    if (ours && ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::unlink(path.c_str()) == 0) {
      removed.push_back(entry);
    }
  }
  ::closedir(listing);
  // readdir gives no particular order, so the names are sorted for a stable result.
  std::sort(removed.begin(), removed.end());
  return removed;
}

bool ReadWholeFile(const std::string& path, std::string& content, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string data;
  char buffer[8192];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    // Checked before appending, so a file of exactly maxBytes still passes and one byte more
    // fails.
    if (data.size() + static_cast<std::size_t>(got) > maxBytes) {
      ok = false;
      break;
    }
    data.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // On failure the caller's string keeps its old content.
  if (ok) content = std::move(data);
  return ok;
}

}  // namespace orv
