/*
 * Checks that a password survives being encoded to text and decoded again, and fixes the shape of
 * that text. It has the lengths and padding of base64 but a different alphabet. The decoder is
 * more tolerant than the encoder: it accepts line breaks, foreign characters and missing padding,
 * and stops at the first padding sign or zero byte.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "config/PasswordCodec.h"

namespace orv {
namespace {

struct LengthCase {
  std::string password;
  std::size_t encodedLength;
  std::size_t padding;
};

// GoogleTest finds this overload by argument lookup and uses it to show the parameter.
void PrintTo(const LengthCase& c, std::ostream* out) { *out << '"' << c.password << '"'; }

class PasswordCodecLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PasswordCodecLengthTest, EncodesToTheExpectedLengthAndPadding) {
  const LengthCase& c = GetParam();
  const std::string text = EncodePassword(c.password);
  ASSERT_EQ(text.size(), c.encodedLength);
  // Counts the trailing '=' signs: for "ab" the last other character is at index 2, so 4 - 2 - 1 =
  // 1.
  const std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
  EXPECT_EQ(text.empty() ? 0 : padding, c.padding);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(DecodePassword(text), c.password);
}

// Each started group of three bytes gives four characters. "abcd" starts two groups, hence 8, and
// its last group holds one byte, hence two padding signs.
INSTANTIATE_TEST_SUITE_P(EdgeCases, PasswordCodecLengthTest,
                         ::testing::Values(LengthCase{"", 0, 0}, LengthCase{"x", 4, 2},
                                           LengthCase{"ab", 4, 1}, LengthCase{"abc", 4, 0},
                                           LengthCase{"abcd", 8, 2}, LengthCase{"abcde", 8, 1},
                                           LengthCase{"abcdef", 8, 0}));

TEST(PasswordCodecTest, EveryPrintableByteRoundTrips) {
  std::string password;
  for (int c = 0x21; c <= 0x7F; ++c) password.push_back(static_cast<char>(c));
  for (std::size_t length = 1; length <= password.size(); ++length) {
    // Takes suffixes, so a given byte falls on different positions within its group of three as
    // the length grows.
    const std::string part = password.substr(password.size() - length);
    EXPECT_EQ(DecodePassword(EncodePassword(part)), part) << "length " << length;
  }
}

TEST(PasswordCodecTest, HighBytesAndChineseTextRoundTrip) {
  std::string every;
  // Starts at 1 because a zero byte would end the decoded password.
  for (int c = 1; c <= 0xFF; ++c) every.push_back(static_cast<char>(c));
  EXPECT_EQ(DecodePassword(EncodePassword(every)), every);
  EXPECT_EQ(DecodePassword(EncodePassword("密码墨隼")), "密码墨隼");
}

TEST(PasswordCodecTest, UsesAnAlphabetOfItsOwn) {
  // Standard base64 would give "TWFu"; the stored form must not be that.
  EXPECT_NE(EncodePassword("Man"), "TWFu");
}

TEST(PasswordCodecTest, DecoderAcceptsTheTextSplitByLineBreaks) {
  const std::string password = "correct horse battery";
  const std::string text = EncodePassword(password);
  // Runs up to and including the size, so breaks before the first character, between padding signs
  // and after the last are tried too.
  for (std::size_t at = 0; at <= text.size(); ++at) {
    for (const char* lineBreak : {"\n", "\r\n", "\r"}) {
      const std::string split = text.substr(0, at) + lineBreak + text.substr(at);
      EXPECT_EQ(DecodePassword(split), password) << "break at " << at;
    }
  }
}

TEST(PasswordCodecTest, DecoderAcceptsTextWithoutPadding) {
  // None of these lengths is a multiple of three, so each encoded text has padding to remove.
  for (const std::string password : {"a", "ab", "abcd", "abcde"}) {
    std::string text = EncodePassword(password);
    text.erase(text.find_last_not_of('=') + 1);
    EXPECT_EQ(DecodePassword(text), password);
  }
}

TEST(PasswordCodecTest, DecoderSkipsCharactersOutsideTheAlphabetAndStopsAtPadding) {
  const std::string text = EncodePassword("secret");
  EXPECT_EQ(DecodePassword(" \t" + text + " "), "secret");
  // The text for "ab" ends in padding, so decoding stops there and never reaches "cd".
  EXPECT_EQ(DecodePassword(EncodePassword("ab") + EncodePassword("cd")), "ab");
  // A single character left over carries less than a byte.
  EXPECT_EQ(DecodePassword(text.substr(0, 1)), "");
}

TEST(PasswordCodecTest, PasswordsOfAnyLengthAreKeptWhole) {
  std::string password;
  for (int i = 0; i < 300; ++i) password.push_back(static_cast<char>('!' + i % 90));
  const std::string text = EncodePassword(password);
  // 300 bytes are 100 full groups of three, so 400 characters without padding.
  EXPECT_EQ(text.size(), 400u);
  EXPECT_EQ(DecodePassword(text), password);
}

TEST(PasswordCodecTest, DecodedPasswordEndsAtTheFirstZeroByte) {
  // The explicit length is needed: without it the string would end at the zero and the test would
  // prove nothing.
  const std::string withZero("abc\0def", 7);
  EXPECT_EQ(DecodePassword(EncodePassword(withZero)), "abc");
}

}  // namespace
}  // namespace orv
