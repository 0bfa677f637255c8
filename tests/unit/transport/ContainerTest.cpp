/*
 * Checks the container that requests and responses travel in, both by comparing written bytes and
 * by reading hand-built ones. A container is a 14-byte header followed by parts, each with 10
 * bytes of type, compressed flag, index and length before its data. Serialised() turns a Request
 * into bytes, and Read() turns bytes into a Response, whose document, parts and result the tests
 * look at. An unreadable container makes Read() fail and leaves a log line, so the fixture gives
 * each test a log directory of its own. Compressed data is made and checked with zlib directly,
 * independent of the code under test.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "base/Log.h"
#include "base/ReadAll.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/transport/TransportTestSupport.h"
#include "transport/Compression.h"
#include "transport/Container.h"
#include "transport/Limits.h"

namespace orv {
namespace {

using test::Bytes;

// Fifty bytes, in exactly the form the serialiser prints, because the tests compare whole
// containers byte for byte.
constexpr const char* kDocument = "<mxml><request operation=\"login\" type=\"1\"/></mxml>";

std::string Zlib(const std::string& data, int level = 9) {
  // compressBound() gives the largest size the result can have. compress2() then replaces it with
  // the size really used, to which the string is cut.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size,
            reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), level);
  out.resize(size);
  return out;
}

std::string Inflated(const std::string& data) {
  // uncompress() needs room for the whole result at once. Four times the input plus 1024 bytes is
  // enough for the data used here, but data that shrinks much more would fail the expectation.
  std::string out(data.size() * 4 + 1024, '\0');
  uLongf size = out.size();
  EXPECT_EQ(
      uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size())),
      Z_OK);
  out.resize(size);
  return out;
}

// A response container: "SM", reserved, count, total (ignored by the reader).
Bytes Container(std::uint32_t count) {
  Bytes bytes;
  // The caller chooses the count freely, so it can disagree with the parts appended afterwards.
  bytes.raw("SM").u32(0).u32(count).u32(0);
  return bytes;
}

class ContainerTest : public ::testing::Test {
 protected:
  Result Read(const std::string& bytes, Response& response) {
    // This buffer is gone when the function returns, so the parts the tests read from the response
    // afterwards must not depend on it.
    auto body = test::BufferOf(bytes);
    return readContainer(*body, response);
  }

  std::string Serialised(Request& request) {
    std::unique_ptr<StreamBuffer> body;
    EXPECT_EQ(serialiseRequest(request, body), S_OK);
    return body ? ReadAll(*body) : std::string();
  }

  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
};

TEST_F(ContainerTest, RequestWithOnlyTheDocument) {
  Request request;
  // The line breaks, the indentation and the space before "/>" must not reach the output, which is
  // compared with the compact text.
  request.document.Parse("<mxml>\n  <request operation=\"login\" type=\"1\" />\n</mxml>\n");
  const std::string text = kDocument;  // printed compactly
  const auto length = static_cast<std::uint32_t>(text.size());
  // The total counts the part's 10-byte header and its data but not the container's own 14 bytes:
  // 10 + 50 = 60 here.
  const std::string expected =
      Bytes().raw("SM").u32(0).u32(1).u32(10 + length).part(1, 0, text).str();
  EXPECT_EQ(Serialised(request), expected);
}

TEST_F(ContainerTest, DocumentComesFirstAndTheTotalCountsEveryPart) {
  Request request;
  request.document.Parse(kDocument);
  const std::string attachment = test::Pattern(5000);
  PartRecord part;
  part.type = kPartTypeBinary;
  part.length = 5000;
  // Index 0 belongs to the document, which the serialiser adds itself, so the request's own parts
  // start at 1.
  part.index = 1;
  part.data = test::BufferOf(attachment);
  request.parts.push_back(std::move(part));
  const std::string text = kDocument;
  // Two part headers, the document and the data: 20 + 50 + 5000 = 5070.
  const auto total = static_cast<std::uint32_t>(20 + text.size() + 5000);
  const std::string expected =
      Bytes().raw("SM").u32(0).u32(2).u32(total).part(1, 0, text).part(3, 0, attachment).str();
  EXPECT_EQ(Serialised(request), expected);
}

TEST_F(ContainerTest, PartsAreWrittenInIndexOrder) {
  // The part with index 1 comes first in the vector but must be written last. Its type is not set,
  // and the expected bytes show that a new PartRecord has type 3.
  std::vector<PartRecord> parts(2);
  parts[0].index = 1;
  parts[0].length = 1;
  parts[0].data = test::BufferOf("B");
  parts[1].index = 0;
  parts[1].type = 2;
  parts[1].length = 1;
  parts[1].data = test::BufferOf("A");
  StreamBuffer out(64);
  ASSERT_EQ(writeContainer(out, parts), S_OK);
  EXPECT_EQ(ReadAll(out),
            Bytes().raw("SM").u32(0).u32(2).u32(22).part(2, 0, "A").part(3, 0, "B").str());
}

TEST_F(ContainerTest, InconsistentPartsAreRefusedNotWrittenHalf) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> indices;
    std::uint16_t type;
    std::uint32_t length;
  };
  // The data of every part is the single byte "x", so a length of 1 is right and 50 is not.
  const Case cases[] = {
      {"gap in the indices", {0, 2}, 3, 1},
      {"index twice", {0, 0}, 3, 1},
      {"unknown type", {0, 1}, 4, 1},
      {"data shorter than the length", {0, 1}, 3, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PartRecord> parts;
    for (const std::uint16_t index : c.indices) {
      PartRecord part;
      part.index = index;
      // The part with index 0 takes the document's type, so the type of the case reaches only the
      // other part. With the index given twice both parts are XML.
      part.type = index == 0 ? kPartTypeXml : c.type;
      part.length = c.length;
      part.data = test::BufferOf("x");
      parts.push_back(std::move(part));
    }
    StreamBuffer out(64);
    EXPECT_EQ(writeContainer(out, parts), E_FAIL);
  }
}

TEST_F(ContainerTest, CompressedPartIsInflatedWithItsInflatedLength) {
  const std::string data = std::string(3000, 'a') + test::Pattern(2000);
  // The length stored in the container is that of the packed bytes. The reader has to replace it
  // with the inflated 5000 and clear the compressed flag, so that users of the part see plain
  // data.
  const std::string packed = Zlib(data);
  ASSERT_EQ(packed.substr(0, 2), "\x78\xDA");  // level 9 header; any zlib header is read
  const std::string body =
      Container(2).part(1, 0, "<mxml><response errorcode=\"0\"/></mxml>").part(3, 1, packed).str();
  Response response;
  ASSERT_EQ(Read(body, response), S_OK);
  // The document does not appear among the parts, yet the part behind it keeps index 1.
  ASSERT_EQ(response.parts.size(), 1u);
  EXPECT_EQ(response.parts[0].length, data.size());
  EXPECT_EQ(response.parts[0].index, 1);
  EXPECT_EQ(response.parts[0].compressed, 0);
  EXPECT_EQ(ReadAll(*response.parts[0].data), data);
  EXPECT_EQ(response.result, S_OK);
}

// One thread's zlib states serve part after part: each part, of any size and
// after one that failed half-way, is a stream of its own.
TEST_F(ContainerTest, PartsOfEverySizeCompressAndInflateOneAfterAnotherAlsoAfterAFailedOne) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1024},
                                 std::size_t{40000}, std::size_t{300000}}) {
    SCOPED_TRACE(size);
    const std::string data = test::Pattern(size, static_cast<unsigned>(size));
    auto source = test::BufferOf(data);
    StreamBuffer packed(2048);
    ASSERT_EQ(deflatePart(*source, static_cast<std::uint32_t>(size), packed), S_OK);
    const std::string bytes = ReadAll(packed);
    EXPECT_EQ(Inflated(bytes), data);

    // Half of a good stream followed by four wrong bytes makes the inflation fail after it has
    // begun. The size 0 is covered too, since even an empty stream has a header and a checksum to
    // spoil.
    const std::string corrupt = bytes.substr(0, bytes.size() / 2) + "\xFF\xFF\xFF\xFF";
    auto bad = test::BufferOf(corrupt);
    StreamBuffer ignored(2048);
    std::int64_t inflated = 0;
    // Which failure is reported depends on where the damage is met, so only success is ruled out.
    // The limit of 1 << 30 is far above the sizes used and plays no part.
    EXPECT_NE(
        inflatePart(*bad, static_cast<std::uint32_t>(corrupt.size()), ignored, 1 << 30, inflated),
        InflateOutcome::kOk);

    auto good = test::BufferOf(bytes);
    StreamBuffer out(2048);
    ASSERT_EQ(inflatePart(*good, static_cast<std::uint32_t>(bytes.size()), out, 1 << 30, inflated),
              InflateOutcome::kOk);
    EXPECT_EQ(inflated, static_cast<std::int64_t>(size));
    EXPECT_EQ(ReadAll(out), data);
  }
}

TEST_F(ContainerTest, WrittenCompressedPartsReadBackAndStartWith789C) {
  const std::string data = test::Pattern(100000) + std::string(100000, 'z');
  std::vector<PartRecord> parts(1);
  // The flag asks the writer to compress, while the length below is that of the plain data.
  parts[0].compressed = 1;
  parts[0].index = 1;
  parts[0].length = static_cast<std::uint32_t>(data.size());
  parts[0].data = test::BufferOf(data);
  tinyxml2::XMLDocument document;
  document.Parse("<mxml><response/></mxml>");
  std::unique_ptr<StreamBuffer> body;
  ASSERT_EQ(serialiseContainer(document, parts, body), S_OK);
  const std::string bytes = ReadAll(*body);
  // Skips the container header (14), the document's part header (10), the document
  // "<mxml><response/></mxml>" (24) and the second part header (10). The packed data is the last
  // thing in the container, so the rest is all of it.
  const std::string packed = bytes.substr(14 + 10 + 24 + 10);
  EXPECT_EQ(packed.substr(0, 2), "\x78\x9C");
  EXPECT_EQ(Inflated(packed), data);
  Response response;
  ASSERT_EQ(Read(bytes, response), S_OK);
  ASSERT_EQ(response.parts.size(), 1u);
  EXPECT_EQ(ReadAll(*response.parts[0].data), data);
}

TEST_F(ContainerTest, ErrorCodeOfTheResponseElementBecomesTheResult) {
  // The number is read as far as it goes: leading blanks and a sign are accepted, "407abc" gives
  // 407, text without digits gives 0, and a value too large stops at 2147483647. A missing
  // attribute or element counts as success.
  const struct {
    const char* document;
    Result expected;
  } cases[] = {
      {"<mxml><response errorcode=\"404\"/></mxml>", 404},
      {"<mxml><response operation=\"login\"/></mxml>", S_OK},
      {"<mxml/>", S_OK},
      {"<mxml><response errorcode=\"407abc\"/></mxml>", 407},
      {"<mxml><response errorcode=\"abc\"/></mxml>", S_OK},
      {"<mxml><response errorcode=\" -5\"/></mxml>", -5},
      {"<mxml><response errorcode=\"99999999999999\"/></mxml>", 2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    Response response;
    // Read() itself succeeds even for error 404: its return value tells whether the container was
    // readable, response.result what the other side answered.
    EXPECT_EQ(Read(Container(1).part(1, 0, c.document).str(), response), S_OK);
    EXPECT_EQ(response.result, c.expected);
  }
}

TEST_F(ContainerTest, HtmlPageIsAWrongResponseAndLogsItsFirstTwoCharacters) {
  Response response;
  EXPECT_EQ(Read("<html><body>502 Bad Gateway</body></html>", response), E_FAIL);
  EXPECT_EQ(response.result, E_WRONG_RESPONSE);
  // The two characters are those found where "SM" should be. The line end in the searched text
  // shows that nothing more of the page follows them.
  EXPECT_NE(test::LogOf(dir_.path()).find("错误的response<h\r\n"), std::string::npos);
}

TEST_F(ContainerTest, UnknownPartTypesAreSkippedWithTheirData) {
  // The 12 bytes of the type 7 part must be passed over, or they would be taken for the next part
  // header. The document also comes third here, so its place is not fixed for the reader.
  const std::string body = Container(4)
                               .part(3, 0, "first")
                               .part(7, 0, "ignored data")
                               .part(1, 0, "<mxml><response errorcode=\"0\"/></mxml>")
                               .part(3, 0, "second")
                               .str();
  Response response;
  ASSERT_EQ(Read(body, response), S_OK);
  ASSERT_EQ(response.parts.size(), 2u);
  EXPECT_EQ(ReadAll(*response.parts[0].data), "first");
  // The index counts the skipped part and the document as well: "second" is the fourth part, hence
  // 3.
  EXPECT_EQ(response.parts[1].index, 3);
  EXPECT_EQ(ReadAll(*response.parts[1].data), "second");
}

// Input that cannot be read whole ends as an unreadable response, with a log
// line, without parts that might look complete and without allocating the
// sizes it claims.
TEST_F(ContainerTest, UnreadableInputIsAWrongResponse) {
  const std::string doc = "<mxml><response/></mxml>";
  std::string badAdler = Zlib("attachment data");
  // A zlib stream ends with its Adler-32, so flipping a bit in the last byte leaves the compressed
  // data intact and spoils only the checksum.
  badAdler.back() ^= 1;
  std::string badDeflate = Zlib(test::Pattern(3000));
  // Byte 10 lies behind the 2-byte zlib header, inside the compressed data.
  badDeflate[10] ^= 0x55;
  // The sizes go wrong at different points. A count of 0xFFFFFFFF is refused at once, while
  // kMaxPartCount is accepted and fails only at part 1, whose header is absent.
  const struct {
    const char* name;
    std::string body;
    const char* log;
  } cases[] = {
      {"empty body", "", "错误的response\r\n"},
      {"header cut short", "SM\0\0\0\0\0\0", "header truncated"},
      {"part count beyond the bytes", Container(0xFFFFFFFF).str(), "too many parts"},
      {"many parts, none present", Container(kMaxPartCount).part(1, 0, doc).str(),
       "part header truncated, part 1"},
      {"document length beyond the limit",
       Container(1).u16(1).u16(0).u16(0).u32(0xFFFFFFFF).raw(doc).str(), "exceeds the size limit"},
      {"document longer than the bytes present",
       Container(1).u16(1).u16(0).u16(0).u32(1000).raw(doc).str(), "shorter than its length"},
      {"binary part longer than the bytes present",
       Container(2).part(1, 0, doc).u16(3).u16(0).u16(0).u32(4096).raw("abc").str(),
       "shorter than its length, part 1"},
      {"compressed part longer than the bytes present",
       Container(2).part(1, 0, doc).u16(3).u16(1).u16(0).u32(0xFFFFFFFF).raw(Zlib("abc")).str(),
       "shorter than its length, part 1"},
      {"unknown part longer than the bytes present",
       Container(2).part(1, 0, doc).u16(9).u16(0).u16(0).u32(70000).str(),
       "shorter than its length"},
      {"wrong Adler-32", Container(2).part(1, 0, doc).part(3, 1, badAdler).str(),
       "does not inflate"},
      {"broken deflate data", Container(2).part(1, 0, doc).part(3, 1, badDeflate).str(),
       "does not inflate"},
      {"stream cut short",
       Container(2).part(1, 0, doc).part(3, 1, Zlib("abcdef").substr(0, 6)).str(),
       "does not inflate"},
      {"no document at all", Container(1).part(3, 0, "data").str(), "without an mxml"},
      {"document without mxml", Container(1).part(1, 0, "<html/>").str(), "without an mxml"},
      {"document that does not parse", Container(1).part(1, 0, "<mxml><a></mxml>").str(),
       "without an mxml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Response response;
    // A part left from earlier use, so that the check for no parts proves the reader empties the
    // response and does not just add nothing.
    response.parts.emplace_back();
    EXPECT_EQ(Read(c.body, response), E_FAIL);
    EXPECT_EQ(response.result, E_WRONG_RESPONSE);
    EXPECT_TRUE(response.parts.empty());
    EXPECT_EQ(response.document.FirstChildElement(), nullptr);
    EXPECT_NE(test::LogOf(dir_.path()).find(c.log), std::string::npos) << test::LogOf(dir_.path());
  }
}

TEST_F(ContainerTest, CompressedPartThatInflatesBeyondTheLimitIsRefused) {
  // One byte more than allowed, all zeros so that it packs into very little. The check on the
  // packed size shows that it is the inflated size that is refused, not the size of the input.
  const std::string bomb = Zlib(std::string(static_cast<std::size_t>(kMaxDecodedBytes) + 1, '\0'));
  ASSERT_LT(bomb.size(), 200000u);
  Response response;
  EXPECT_EQ(Read(Container(2).part(1, 0, "<mxml/>").part(3, 1, bomb).str(), response), E_FAIL);
  EXPECT_EQ(response.result, E_WRONG_RESPONSE);
  EXPECT_NE(test::LogOf(dir_.path()).find("inflates beyond the limit"), std::string::npos);
}

}  // namespace
}  // namespace orv
