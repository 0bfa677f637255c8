#include "service/base/ServiceLog.h"

#include <fcntl.h>
#include <unistd.h>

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
  if (file_ != nullptr) std::fclose(file_);
}

bool ServiceLog::Open(const std::string& path, bool copyToStderr) {
  std::lock_guard<std::mutex> guard(mutex_);
  copyToStderr_ = copyToStderr;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  // An explicit mode: the file is created 0644 whatever the umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  file_ = ::fdopen(fd, "a");
  if (file_ == nullptr) ::close(fd);
  return file_ != nullptr;
}

void ServiceLog::Info(std::string_view text) { Write("info: ", text); }

void ServiceLog::Fault(std::string_view peer, std::string_view text) {
  std::string line(peer);
  line.append(" ").append(text);
  Write("fault: ", line);
}

void ServiceLog::Write(std::string_view kind, std::string_view text) {
  std::string line = Stamp();
  line.append(" ").append(kind).append(Printable(text)).append("\n");
  std::lock_guard<std::mutex> guard(mutex_);
  if (file_ != nullptr) {
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
  }
  if (copyToStderr_) std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace orv::service
