// FileReader, FileWriter, the copy helpers and the big-endian helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "base/ReadAll.h"
#include "tests/support/TempDir.h"
#include "tests/unit/transport/TransportTestSupport.h"
#include "transport/BigEndian.h"
#include "transport/FileReader.h"
#include "transport/FileWriter.h"
#include "transport/StreamCopy.h"

namespace orv {
namespace {

std::string FileContent(const std::string& path) {
  std::string content;
  (void)ReadWholeFile(path, content);  // a file not written yet is empty
  return content;
}

// A reader that hands out its bytes and then fails.
class FailingReader final : public IReader {
 public:
  explicit FailingReader(std::string bytes) : bytes_(std::move(bytes)) {}
  int Read(void* buffer, int length) override {
    // The failure comes on the call after the last byte was handed out, never together with data.
    if (bytes_.empty()) return -1;
    const int count = std::min<int>(length, static_cast<int>(bytes_.size()));
    std::memcpy(buffer, bytes_.data(), static_cast<std::size_t>(count));
    bytes_.erase(0, static_cast<std::size_t>(count));
    return count;
  }
  // The status turns to E_STORE_OPEN as soon as the last byte is taken, which is before a Read has
  // returned -1.
  Result Status() override { return bytes_.empty() ? E_STORE_OPEN : S_OK; }

 private:
  std::string bytes_;
};

class StreamsTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(StreamsTest, FileWriterReplacesAnExistingFile) {
  const std::string path = dir_.File("out.bin");
  std::ofstream(path) << "old content that is longer";
  {
    // The inner scope destroys the writer before the file is read back, so the check sees the
    // finished file.
    FileWriter writer(path);
    ASSERT_EQ(writer.Status(), S_OK);
    EXPECT_EQ(writer.Write("new", 3), 3);
  }
  EXPECT_EQ(FileContent(path), "new");
}

// Writing to the path of a link puts a new file in the link's place: the target still holds
// "keep", while the link's own path gives "data".
TEST_F(StreamsTest, FileWriterNeverWritesThroughASymbolicLink) {
  const std::string target = dir_.File("target");
  std::ofstream(target) << "keep";
  const std::string link = dir_.File("link");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  {
    FileWriter writer(link);
    ASSERT_EQ(writer.Status(), S_OK);
    writer.Write("data", 4);
  }
  EXPECT_EQ(FileContent(target), "keep");
  EXPECT_EQ(FileContent(link), "data");
}

TEST_F(StreamsTest, FileWriterInAMissingFolderReportsStatusOne) {
  FileWriter writer(dir_.File("missing/out.bin"));
  // This status is the plain number 1, not one of the E_ codes, and copyCount has to turn it into
  // one.
  EXPECT_EQ(writer.Status(), 1);
  EXPECT_EQ(writer.Write("x", 1), -1);
}

TEST_F(StreamsTest, FileReaderReadsToTheEndThenGivesZero) {
  const std::string path = dir_.File("in.bin");
  const std::string data = test::Pattern(5000);
  ASSERT_TRUE(ReplaceFileAtomically(path, data));
  FileReader reader(path);
  ASSERT_EQ(reader.Status(), S_OK);
  EXPECT_EQ(ReadAll(reader), data);
  char byte;
  EXPECT_EQ(reader.Read(&byte, 1), 0);
  EXPECT_EQ(reader.Status(), S_OK);
}

TEST_F(StreamsTest, FileReaderOfAMissingFileFailsInsteadOfEndingQuietly) {
  FileReader reader(dir_.File("none"));
  EXPECT_EQ(reader.Status(), 1);
  char byte;
  EXPECT_LT(reader.Read(&byte, 1), 0);
}

TEST_F(StreamsTest, FileReaderReportsAFailedReadAsAFailure) {
  FileReader reader(dir_.path());  // opening a directory works, reading it fails
  // The status follows the latest outcome: S_OK after the open, then E_FAIL once a read has
  // failed.
  ASSERT_EQ(reader.Status(), S_OK);
  char byte;
  EXPECT_LT(reader.Read(&byte, 1), 0);
  EXPECT_EQ(reader.Status(), E_FAIL);
}

TEST(StreamCopyTest, CopyAllMovesEverythingAndReturnsTheCount) {
  const std::string data = test::Pattern(3333);
  auto source = test::BufferOf(data);
  StreamBuffer target(1024);
  EXPECT_EQ(copyAll(target, *source), 3333);
  EXPECT_EQ(ReadAll(target), data);
}

TEST(StreamCopyTest, CopyAllReportsAFailingReader) {
  FailingReader source("abc");
  StreamBuffer target(1024);
  // The reader's own status is passed on instead of a general E_FAIL or the count of 3 bytes
  // already copied.
  EXPECT_EQ(copyAll(target, source), E_STORE_OPEN);
}

TEST(StreamCopyTest, CopyCountCopiesExactlyTheCount) {
  auto source = test::BufferOf("0123456789");
  StreamBuffer target(4);
  EXPECT_EQ(copyCount(target, *source, 7), S_OK);
  EXPECT_EQ(ReadAll(target), "0123456");
  EXPECT_EQ(ReadAll(*source), "789");
}

TEST(StreamCopyTest, CopyCountOfMoreThanTheReaderHoldsIsAFailure) {
  auto source = test::BufferOf("short");
  StreamBuffer target(1024);
  EXPECT_EQ(copyCount(target, *source, 100), E_FAIL);
  EXPECT_EQ(ReadAll(target), "short");  // what there was has been copied
}

TEST(StreamCopyTest, CopyCountReportsAFailingReaderAndWriter) {
  FailingReader source("ab");
  StreamBuffer target(1024);
  EXPECT_EQ(copyCount(target, source, 10), E_STORE_OPEN);
  auto data = test::BufferOf("abc");
  // The folder does not exist, so this writer fails from the start and the copy meets a failing
  // target with a healthy source.
  FileWriter closed("/nonexistent-folder/x");
  EXPECT_EQ(copyCount(closed, *data, 3), E_FAIL);  // status 1 is not a code
}

TEST(BigEndianTest, WritesMostSignificantByteFirst) {
  StreamBuffer buffer(16);
  EXPECT_EQ(writeU32(buffer, 1), S_OK);
  EXPECT_EQ(writeU16(buffer, 0xABCD), S_OK);
  EXPECT_EQ(writeU32(buffer, 0x01020304), S_OK);
  EXPECT_EQ(ReadAll(buffer), std::string("\0\0\0\1\xAB\xCD\1\2\3\4", 10));
}

TEST(BigEndianTest, ReadsSignedSixteenAndUnsignedThirtyTwoBits) {
  auto buffer = test::BufferOf(std::string("\xFF\xFE\xFF\xFF\xFF\xFF", 6));
  // The one-argument form gives a signed value: 0xFFFE is 65534 unsigned, and 65534 - 65536 = -2.
  EXPECT_EQ(readU16(*buffer), -2);
  EXPECT_EQ(readU32(*buffer), 0xFFFFFFFFu);
}

TEST(BigEndianTest, CheckedReadsFailOnShortInput) {
  auto buffer = test::BufferOf("abc");
  std::uint32_t value = 7;
  EXPECT_EQ(readU32(*buffer, value), E_FAIL);
  // A failed read leaves the output variable as it was, so the 7 set beforehand survives the
  // three-byte input.
  EXPECT_EQ(value, 7u);
  auto two = test::BufferOf("\x01\x02");
  std::uint16_t half = 0;
  EXPECT_EQ(readU16(*two, half), S_OK);
  EXPECT_EQ(half, 0x0102);
}

}  // namespace
}  // namespace orv
