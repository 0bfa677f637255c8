// Where the lines of the diagnostic log go. The log's format is base/Log.h's;
// a sink only stores whole lines. The program's sink is log.txt in the
// program directory; the service and the tests install a sink of their own
// (a FileLogSink in their folder) for as long as they run.
#pragma once

#include <string>
#include <string_view>

namespace orv {

class ILogSink {
 public:
  virtual ~ILogSink() = default;
  // Stores one whole line (it ends in CR LF). Never fails the caller: a
  // line that cannot be stored is dropped. Called from any thread.
  virtual void Append(std::string_view line) = 0;
};

// log.txt in a directory. Each line is appended with one write on a file
// opened with O_APPEND, so the lines of different threads never
// interleave; a file larger than kSizeLimit bytes is emptied before the
// next line.
class FileLogSink final : public ILogSink {
 public:
  static constexpr long kSizeLimit = 102400;

  // `directory` ends in "/".
  explicit FileLogSink(std::string directory) : directory_(std::move(directory)) {}
  void Append(std::string_view line) override;
  const std::string& directory() const { return directory_; }

 private:
  const std::string directory_;
};

// Drops every line (benchmarks, fuzz targets).
class DiscardLogSink final : public ILogSink {
 public:
  void Append(std::string_view) override {}
};

// Hands `line` to the installed sink, or to log.txt in the program
// directory when none is installed.
void AppendLogLine(std::string_view line);
// Installs `sink` (not owned; null: the program directory's log.txt again)
// and returns the sink it replaces. Once it returns, no line is being
// handed to the replaced sink any more, so that sink may be destroyed.
ILogSink* SetLogSink(ILogSink* sink);

}  // namespace orv
