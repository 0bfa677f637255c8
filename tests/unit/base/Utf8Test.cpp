// Cutting UTF-8 text at character boundaries, malformed bytes replaced, and
// UTF-16LE pieces as UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "base/Utf8.h"

namespace orv {
namespace {

TEST(Utf8Test, ACharacterCutOffAtTheEndIsLeftOut) {
  const struct {
    std::string text;
    std::size_t complete;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"a\xE4\xB8\xAD", 4},         // 中, whole
      {"a\xE4\xB8", 1},             // 中 without its last byte
      {"a\xE4", 1},                 // only its lead byte
      {"\xF0\x9F\x98\x80", 4},      // a four-byte character, whole
      {"\xF0\x9F\x98", 0},          // three of its four bytes
      {"a\xC3", 1},                 // é cut
      {"a\xFF", 2},                 // not UTF-8: kept as it is
      {"\x80\x80\x80\x80\x80", 5},  // stray continuation bytes: kept
      {"\xE4\xB8\xAD\xE6\x96", 3},  // 中 then a cut 文
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompleteUtf8Length(c.text), c.complete) << testing::PrintToString(c.text);
  }
}

TEST(Utf8Test, CutsNeverFallInsideACharacter) {
  const std::string text =
      "ab\xE4\xB8\xAD"
      "cd";  // a b 中 c d
  const struct {
    std::size_t max;
    std::size_t cut;
  } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 2}, {5, 5}, {6, 6}, {100, 7}};
  for (const auto& c : cases) EXPECT_EQ(Utf8CutBefore(text, c.max), c.cut) << c.max;
}

TEST(Utf8Test, MalformedBytesAndNulsAreReplacedOneForOne) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    std::string replaced;
  } cases[] = {
      {"abc \xE4\xB8\xAD\xF0\x9F\x98\x80", "abc \xE4\xB8\xAD\xF0\x9F\x98\x80"},  // valid
      {"a\0b"s, "a?b"},                                                          // NUL
      {"a\xFF\xFE", "a??"},                                                      // never UTF-8
      {"\x80x", "?x"},                           // stray continuation
      {"\xE4\xB8x", "??x"},                      // a character cut inside
      {"\xC0\xAF", "??"},                        // overlong "/"
      {"\xE0\x80\xAF", "???"},                   // overlong, three bytes
      {"\xED\xA0\x80", "???"},                   // a surrogate
      {"\xF4\x90\x80\x80", "????"},              // above U+10FFFF
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF itself
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ReplaceMalformedUtf8(text, '?');
    EXPECT_EQ(text, c.replaced) << testing::PrintToString(c.text);
    EXPECT_EQ(text.size(), c.text.size());
  }
}

TEST(Utf8Test, Utf16LittleEndianBecomesUtf8) {
  std::size_t used = 0;
  // "A中" and the pair for U+1F600.
  const std::string whole("A\0\x2D\x4E\x3D\xD8\x00\xDE", 8);
  EXPECT_EQ(Utf16LeToUtf8(whole, used), "A\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(used, 8u);
  // An odd byte and a high surrogate at the end wait for the next piece.
  EXPECT_EQ(Utf16LeToUtf8(std::string("A\0B", 3), used), "A");
  EXPECT_EQ(used, 2u);
  EXPECT_EQ(Utf16LeToUtf8(std::string("A\0\x3D\xD8", 4), used), "A");
  EXPECT_EQ(used, 2u);
  // A lone surrogate inside the text is replaced.
  EXPECT_EQ(Utf16LeToUtf8(std::string("\x00\xDC"
                                      "B\0",
                                      4),
                          used),
            "\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(used, 4u);
}

}  // namespace
}  // namespace orv
