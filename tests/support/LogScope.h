// Gives one test a log of its own: while the scope lives, the log's lines
// go to log.txt in the given directory. Declare it before the objects whose
// threads log, so that it outlives them.
#pragma once

#include <string>

#include "platform/LogSink.h"

namespace orv::test {

class LogScope {
 public:
  explicit LogScope(std::string directory) : sink_(std::move(directory)) {
    replaced_ = SetLogSink(&sink_);
  }
  ~LogScope() { SetLogSink(replaced_); }
  LogScope(const LogScope&) = delete;
  LogScope& operator=(const LogScope&) = delete;

 private:
  FileLogSink sink_;
  ILogSink* replaced_ = nullptr;
};

}  // namespace orv::test
