/*
 * Pins down what reaches log.txt through logText, logNumber and logPair: the exact bytes of a
 * line, the moment the file starts afresh, and whole lines under concurrent writers. The fixture
 * fixes the clock and points the log at a temporary directory, and Content() reads the result
 * back. The thread tests share one path: WriteFromThreads produces lines, Lines splits the file,
 * and IsThreadLine checks the form of what was split. Their offsets 22 and 29 depend on the fixed
 * time stamp and on the text built in WriteFromThreads, so a change of the line format must reach
 * all of them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "platform/AtomicFile.h"
#include "platform/LogSink.h"
#include "tests/support/ClockScope.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/support/Times.h"

namespace orv {
namespace {

class LogTest : public ::testing::Test {
 protected:
  LogTest() {
    clock_->SetUtc(FileTimeFromSystemTime(test::DateTime(2026, 12, 21, 1, 5, 7)));
    clock_->SetBiasMinutes(-480);  // local time is 09:05:07
  }

  std::string Content() {
    std::string content;
    (void)ReadWholeFile(dir_.File("log.txt"), content);  // a file not written yet is empty
    return content;
  }

  // Declaration order matters here: log_ is built from dir_.path(), so dir_ must come first, and
  // it is destroyed after log_.
  test::ClockScope clock_;
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
};

TEST_F(LogTest, EntriesHaveTheExactLineFormat) {
  logText("Login成功");
  logNumber("事件类型", 8);
  logNumber("Login失败", -1);
  logPair("Tunnel String in buffer:", "MESSAGE");
  EXPECT_EQ(Content(),
            "ERR: 09:05:07: Login成功\r\n"
            "ERR: 09:05:07: 事件类型8\r\n"
            "ERR: 09:05:07: Login失败-1\r\n"
            "ERR: 09:05:07: Tunnel String in buffer:MESSAGE\r\n");
}

TEST_F(LogTest, AFileAtTheLimitIsAppendedAndOneByteMoreStartsAfresh) {
  // The limit is inclusive: a file of exactly kSizeLimit bytes still takes the line and ends up
  // longer than the limit. With one byte more, the old content is dropped and the new line stands
  // alone.
  const std::string atLimit(FileLogSink::kSizeLimit, 'x');
  ASSERT_TRUE(ReplaceFileAtomically(dir_.File("log.txt"), atLimit));
  logText("appended");
  EXPECT_EQ(Content(), atLimit + "ERR: 09:05:07: appended\r\n");

  ASSERT_TRUE(ReplaceFileAtomically(dir_.File("log.txt"), atLimit + "x"));
  logText("fresh");
  EXPECT_EQ(Content(), "ERR: 09:05:07: fresh\r\n");
}

TEST_F(LogTest, AnUnwritableDirectoryWritesNothingAndDoesNotFail) {
  // A path below a regular file cannot hold a log, whoever runs the test.
  std::ofstream(dir_.File("plain")) << "x";
  {
    test::LogScope below(dir_.File("plain") + "/");
    logText("dropped");
    logNumber("dropped", 1);
  }
  std::string content;
  EXPECT_FALSE(ReadWholeFile(dir_.File("plain/log.txt"), content));
  // The outer log_ received no line either, so its file was not created: nothing fell back to the
  // directory in use before.
  EXPECT_FALSE(ReadWholeFile(dir_.File("log.txt"), content));
}

// Keeps the lines it is given.
class RecordingSink final : public ILogSink {
 public:
  // The view is copied into a string, since the test reads the lines after the logging call has
  // returned.
  void Append(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

TEST_F(LogTest, AnInstalledSinkTakesTheLinesUntilTheOneItReplacedIsBack) {
  RecordingSink sink;
  // SetLogSink hands back the sink it replaces. The sink here is a local object, so the old one
  // must be put back before the test returns, or later lines would go to a dead object.
  ILogSink* replaced = SetLogSink(&sink);
  logText("to the sink");
  EXPECT_EQ(SetLogSink(replaced), &sink);
  logText("to the file");
  EXPECT_EQ(sink.lines, std::vector<std::string>{"ERR: 09:05:07: to the sink\r\n"});
  EXPECT_EQ(Content(), "ERR: 09:05:07: to the file\r\n");
}

// Lines of many threads never interleave: each is appended by one write.
void WriteFromThreads(int threads, int linesEach) {
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    // The lambda copies t, because the loop changes it while earlier threads are still starting.
    writers.emplace_back([t, linesEach] {
      for (int i = 0; i < linesEach; ++i) {
        logText("thread " + std::to_string(t) + " line " + std::to_string(i));
      }
    });
  }
  for (auto& writer : writers) writer.join();
}

// "ERR: 09:05:07: thread T line N", T a digit 0 to 7, N a number.
bool IsThreadLine(const std::string& line) {
  constexpr std::string_view kStart = "ERR: 09:05:07: thread ";
  constexpr std::string_view kMiddle = " line ";
  // Offset of the number: 22 for the start, 1 for the thread digit and 6 for " line " make 29.
  // Requiring a longer line guarantees at least one digit and keeps the accesses below within
  // bounds.
  const std::size_t digits = kStart.size() + 1 + kMiddle.size();
  return line.size() > digits && line.compare(0, kStart.size(), kStart) == 0 &&
         line[kStart.size()] >= '0' && line[kStart.size()] <= '7' &&
         line.compare(kStart.size() + 1, kMiddle.size(), kMiddle) == 0 &&
         line.find_first_not_of("0123456789", digits) == std::string::npos;
}

std::vector<std::string> Lines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    // "a\r\nb\r\n" gives "a" and "b"; the final line end adds no empty entry.
    const auto end = content.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(content.substr(start));  // a torn last line
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST_F(LogTest, EightThreadsLeaveOnlyWholeLines) {
  WriteFromThreads(8, 300);  // 8 x 300 lines stay below the size limit
  const auto lines = Lines(Content());
  ASSERT_EQ(lines.size(), 2400u);
  std::vector<int> next(8, 0);
  for (const auto& line : lines) {
    ASSERT_TRUE(IsThreadLine(line)) << line;
    const int t = line[22] - '0';
    // The number is compared with a counter per thread, so a lost, doubled or swapped line shows
    // up even when the total is right.
    EXPECT_EQ(std::stoi(line.substr(29)), next[t]++);  // each thread's lines in order
  }
}

TEST_F(LogTest, LinesStayWholeWhenTheFileStartsAfreshMeanwhile) {
  WriteFromThreads(8, 1000);  // 8000 lines: the file starts afresh on the way
  const std::string content = Content();
  EXPECT_LE(content.size(), static_cast<std::size_t>(FileLogSink::kSizeLimit) + 64);
  for (const auto& line : Lines(content)) {
    ASSERT_TRUE(IsThreadLine(line)) << line;
  }
  EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
}

}  // namespace
}  // namespace orv
