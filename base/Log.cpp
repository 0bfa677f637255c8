#include "base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "platform/Clock.h"
#include "platform/ProgramDirectory.h"

namespace orv {
namespace {

std::mutex g_directoryMutex;
std::string g_directory;
bool g_directorySet = false;

std::string TimeStamp() {
  const SystemTime now = Clock().LocalNow();
  char stamp[16];
  std::snprintf(stamp, sizeof(stamp), "%02d:%02d:%02d: ", now.hour % 100, now.minute % 100,
                now.second % 100);
  return stamp;
}

// Appends one whole line with a single write on a file opened for appending,
// so lines of different threads never interleave.
void AppendLine(std::string_view text, std::string_view tail) {
  std::string line;
  line.reserve(16 + text.size() + tail.size());
  line.append("ERR: ").append(TimeStamp()).append(text).append(tail).append("\r\n");

  const std::string path = LogDirectory() + "log.txt";
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > kLogSizeLimit) {
    if (::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return;
    }
  }
  const ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;  // a short or failed write drops the entry
  ::close(fd);
}

}  // namespace

void SetLogDirectory(const std::string& directory) {
  std::lock_guard<std::mutex> guard(g_directoryMutex);
  g_directory = directory;
  g_directorySet = true;
}

std::string LogDirectory() {
  std::lock_guard<std::mutex> guard(g_directoryMutex);
  if (!g_directorySet) {
    g_directory = ProgramDirectory();
    g_directorySet = true;
  }
  return g_directory;
}

void logText(std::string_view text) { AppendLine(text, {}); }

void logNumber(std::string_view text, long long number) {
  AppendLine(text, std::to_string(number));
}

void logPair(std::string_view text, std::string_view text2) { AppendLine(text, text2); }

}  // namespace orv
