/*
 * Routes each log line to the installed sink or to a default file sink that is built on first use.
 * The shared lock is held throughout Append, so replacing a sink waits for lines under way; a sink
 * must therefore not call SetLogSink from its Append.
 */
#include "platform/LogSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <shared_mutex>

#include "platform/ProgramDirectory.h"

namespace orv {
namespace {

std::shared_mutex g_sinkMutex;  // exclusive to replace the sink, shared to use it
ILogSink* g_sink = nullptr;

ILogSink& ProgramLogSink() {
  static FileLogSink sink(ProgramDirectory());
  return sink;
}

}  // namespace

void FileLogSink::Append(std::string_view line) {
  const std::string path = directory_ + "log.txt";
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat info {};
  // A file of exactly 102400 bytes still grows; at 102401 it is emptied, and O_APPEND puts the
  // line at offset 0.
  if (::fstat(fd, &info) == 0 && info.st_size > kSizeLimit) {
    if (::ftruncate(fd, 0) != 0) {
      ::close(fd);
      return;
    }
  }
  const ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;  // a short or failed write drops the line
  ::close(fd);
}

void AppendLogLine(std::string_view line) {
  std::shared_lock<std::shared_mutex> guard(g_sinkMutex);
  (g_sink != nullptr ? *g_sink : ProgramLogSink()).Append(line);
}

ILogSink* SetLogSink(ILogSink* sink) {
  std::unique_lock<std::shared_mutex> guard(g_sinkMutex);
  ILogSink* replaced = g_sink;
  g_sink = sink;
  return replaced;
}

}  // namespace orv
