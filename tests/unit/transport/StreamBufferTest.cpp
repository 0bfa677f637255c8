#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "base/ReadAll.h"
#include "tests/unit/transport/TransportTestSupport.h"
#include "transport/StreamBuffer.h"

namespace orv {
namespace {

TEST(StreamBufferTest, ExactlyOneBlockIsReadBackWhole) {
  StreamBuffer buffer(1024);
  const std::string data = test::Pattern(1024);
  EXPECT_EQ(buffer.Write(data.data(), 1024), 1024);
  EXPECT_EQ(buffer.size(), 1024);
  std::string back(1024, '\0');
  EXPECT_EQ(buffer.Read(back.data(), 1024), 1024);
  EXPECT_EQ(back, data);
  EXPECT_EQ(buffer.size(), 0);
  // The fresh block appended after the full one takes the next bytes.
  EXPECT_EQ(buffer.Write("xyz", 3), 3);
  EXPECT_EQ(ReadAll(buffer), "xyz");
}

TEST(StreamBufferTest, ThreeThousandBytesComeBackInSevenHundredBytePieces) {
  StreamBuffer buffer(1024);
  const std::string data = test::Pattern(3000);
  ASSERT_EQ(buffer.Write(data.data(), 3000), 3000);
  std::string back;
  std::vector<int> counts;
  char piece[700];
  // Only a zero count ends the loop, so a short piece is recorded like a full one.
  while (int got = buffer.Read(piece, 700)) {
    counts.push_back(got);
    back.append(piece, static_cast<std::size_t>(got));
  }
  // 4 * 700 + 200 = 3000. Block edges lie at 1024 and 2048, so the second piece (bytes 700 to
  // 1399) and the third (1400 to 2099) are each joined from two blocks.
  EXPECT_EQ(counts, (std::vector<int>{700, 700, 700, 700, 200}));
  EXPECT_EQ(back, data);
  EXPECT_EQ(buffer.size(), 0);
}

TEST(StreamBufferTest, ReadingAnEmptyBufferGivesZero) {
  StreamBuffer buffer(1024);
  char byte;
  EXPECT_EQ(buffer.Read(&byte, 1), 0);
  buffer.Write("a", 1);
  EXPECT_EQ(buffer.Read(&byte, 1), 1);
  EXPECT_EQ(buffer.Read(&byte, 1), 0);
  // Running dry is a normal outcome: the status stays S_OK after both empty reads.
  EXPECT_EQ(buffer.Status(), S_OK);
}

TEST(StreamBufferTest, ZeroLengthCallsChangeNothing) {
  StreamBuffer buffer(16);
  EXPECT_EQ(buffer.Write(nullptr, 0), 0);
  EXPECT_EQ(buffer.size(), 0);
  buffer.Write("abc", 3);
  char byte;
  EXPECT_EQ(buffer.Read(&byte, 0), 0);
  EXPECT_EQ(buffer.size(), 3);
  // A negative length is an error, unlike zero, which succeeds even with a null pointer.
  EXPECT_EQ(buffer.Write("x", -1), E_FAIL);
}

// Any mix of writes and reads behaves like a plain byte queue, across block
// boundaries, the reuse of a single block and the dropping of read blocks.
TEST(StreamBufferTest, InterleavedWritesAndReadsKeepFifoOrder) {
  // With size 1 a block edge follows each byte. The larger sizes are still below the longest write
  // of 2999 bytes, so one call can span blocks there too.
  for (const int blockSize : {1, 7, 1024, 2048}) {
    SCOPED_TRACE(blockSize);
    StreamBuffer buffer(blockSize);
    std::deque<char> model;
    // The fixed seed gives the same sequence of steps on each run, so a failure can be repeated.
    std::mt19937 random(static_cast<unsigned>(blockSize));
    std::string chunk;
    for (int step = 0; step < 600; ++step) {
      const int length = static_cast<int>(random() % 3000);
      if (random() % 2 == 0) {
        chunk = test::Pattern(static_cast<std::size_t>(length), static_cast<unsigned>(step));
        ASSERT_EQ(buffer.Write(chunk.data(), length), length);
        model.insert(model.end(), chunk.begin(), chunk.end());
      } else {
        chunk.assign(static_cast<std::size_t>(length), '\0');
        const int got = buffer.Read(chunk.data(), length);
        // A read asking for more than is held returns what there is: 2500 asked of 1800 gives
        // 1800.
        ASSERT_EQ(got, std::min<int>(length, static_cast<int>(model.size())));
        ASSERT_TRUE(std::equal(chunk.begin(), chunk.begin() + got, model.begin()));
        model.erase(model.begin(), model.begin() + got);
      }
      ASSERT_EQ(buffer.size(), static_cast<int>(model.size()));
    }
  }
}

}  // namespace
}  // namespace orv
