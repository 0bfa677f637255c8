/*
 * Writes stamped lines to a file, to stderr or to both. Info() and Fault() go through Write(),
 * which replaces control characters, asks the limiter and passes summaries and admitted lines to
 * WriteLine(). That one rotates the file when the next line would exceed the size limit. One mutex
 * covers the limiter, the file and its byte count; Rotate(), OpenFile() and WriteLine() expect it
 * to be held.
 */
#include "service/base/ServiceLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/Clock.h"

namespace orv::service {
namespace {

std::string Stamp() {
  const SystemTime now = Clock().UtcSystemNow();
  char text[64];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u UTC", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  return text;
}

// Control characters from the peer must not split or forge log lines.
std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

}  // namespace

std::string Excerpt(std::string_view text) {
  constexpr std::size_t kExcerptBytes = 80;
  if (text.size() <= kExcerptBytes) return std::string(text);
  return std::string(text.substr(0, kExcerptBytes)) + "...";
}

ServiceLog::~ServiceLog() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Lines still counted as left out get their summaries now, while the file is open.
  for (const std::string& summary : limiter_.Drain())
    WriteLine(Stamp() + " info: " + summary + "\n");
  if (file_ != nullptr) std::fclose(file_);
}

bool ServiceLog::Open(const std::string& path, bool copyToStderr, std::size_t maxBytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Without a path stderr is the only output, so the copy is switched on whatever the caller
  // asked.
  copyToStderr_ = copyToStderr || path.empty();
  maxBytes_ = maxBytes;
  path_ = path;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  return path_.empty() || OpenFile();
}

bool ServiceLog::OpenFile() {
  // An explicit mode: the file is created 0644 whatever the umask.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  struct stat info {};
  // An existing file's size counts towards the limit, so a restart does not let it grow by another
  // full allowance.
  bytes_ = ::fstat(fd, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
  file_ = ::fdopen(fd, "a");
  // Until fdopen succeeds the descriptor has no other owner and must be closed here.
  if (file_ == nullptr) ::close(fd);
  return file_ != nullptr;
}

void ServiceLog::Rotate() {
  // One old file is kept: the rename replaces an earlier ".1".
  std::fclose(file_);
  file_ = nullptr;
  // A failed rename keeps appending to the same file rather than losing lines.
  static_cast<void>(std::rename(path_.c_str(), (path_ + ".1").c_str()));
  if (!OpenFile()) file_ = nullptr;
}

void ServiceLog::Info(std::string_view text) { Write("info: ", text); }

void ServiceLog::Fault(std::string_view peer, std::string_view text) {
  std::string line(peer);
  line.append(" ").append(text);
  Write("fault: ", line);
}

void ServiceLog::Write(std::string_view kind, std::string_view text) {
  std::string entry(kind);
  entry.append(Printable(text));
  const std::string stamp = Stamp();
  std::vector<std::string> summaries;
  std::lock_guard<std::mutex> guard(mutex_);
  // The entry includes its kind, so an info and a fault with the same text have separate
  // allowances. The steady clock keeps the windows right when the wall clock is set.
  const bool admitted = limiter_.Admit(entry, Clock().SteadyMs(), summaries);
  for (const std::string& summary : summaries) WriteLine(stamp + " info: " + summary + "\n");
  if (admitted) WriteLine(stamp + " " + entry + "\n");
}

void ServiceLog::WriteLine(const std::string& line) {
  // With a limit of 1000 and 950 bytes written, a line of 80 rotates first. The test for an empty
  // file lets a line longer than the limit be written instead of rotating for nothing.
  if (file_ != nullptr && maxBytes_ != 0 && bytes_ + line.size() > maxBytes_ && bytes_ != 0) {
    Rotate();
  }
  if (file_ != nullptr) {
    std::fwrite(line.data(), 1, line.size(), file_);
    // Flushing each line hands it to the kernel, so it survives a crash of the process.
    std::fflush(file_);
    bytes_ += line.size();
  }
  if (copyToStderr_) std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace orv::service
