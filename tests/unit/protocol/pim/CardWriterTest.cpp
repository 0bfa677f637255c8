/*
 * Pins down the exact text a card object is written as, and the rules for filling and searching
 * its properties. In the golden table a builder fills a fresh VCARD object, and WriteCardText's
 * result is compared byte for byte with the expected text. The single tests cover what a table of
 * texts can't show: line lengths, growth of the value list, a change of encoding, lookup, and a
 * round trip through a real file. AddProperty puts the new property in front, so expected texts
 * list properties in the reverse of the order in which they were built.
 */
#include <gtest/gtest.h>

#include <functional>

#include "protocol/pim/CardReader.h"
#include "protocol/pim/CardWriter.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

// One golden row. The name becomes part of the test's name, so it has to be unique and made of
// letters and digits.
struct WriteCase {
  const char* name;
  // Returns void because the ASSERT macros used in the builders need a function without a result.
  std::function<void(CardObject&)> build;
  std::string text;
};

class CardWriterGolden : public testing::TestWithParam<WriteCase> {};

TEST_P(CardWriterGolden, WritesTheExactText) {
  CardObject object{"VCARD", {}};
  // A failed ASSERT in a builder leaves just the builder. The comparison below still runs and
  // shows what was written up to then.
  GetParam().build(object);
  EXPECT_EQ(WriteCardText(object), GetParam().text);
}

// Adds a property with one quoted-printable value at index 0. The writer puts out the ENCODING
// word itself, which is why the callers pass a bare name.
void Quoted(CardObject& object, const char* name, const std::string& text) {
  CardProperty& property = AddProperty(object, {name});
  ASSERT_TRUE(SetEncodedValue(property, text, 0, CardEncoding::kQuotedPrintable));
}

// Plain values go out as they are ("x;y" keeps its semicolon), while quoted ones escape it as =3B,
// so that it can't be taken for a component separator. In the line break case a soft break is put
// between =0D and =0A. For Base64, 49 bytes of 0xFF make 48 bytes, or 64 slashes, on the first
// line and one byte, "/w==", on the second; an empty line then ends the value.
INSTANTIATE_TEST_SUITE_P(
    Texts, CardWriterGolden,
    testing::Values(
        WriteCase{"Empty", [](CardObject&) {}, "BEGIN:VCARD\r\nEND:VCARD\r\n"},
        WriteCase{"NewPropertiesGoInFront",
                  [](CardObject& o) {
                    ASSERT_TRUE(SetValue(AddProperty(o, {"TITLE"}), 0, "Boss"));
                    CardProperty& tel = AddProperty(o, {"TEL"});
                    AddQualifier(tel, "HOME");
                    AddQualifier(tel, "CELL");
                    ASSERT_TRUE(SetValue(tel, 0, "138"));
                  },
                  "BEGIN:VCARD\r\nTEL;HOME;CELL:138\r\nTITLE:Boss\r\nEND:VCARD\r\n"},
        WriteCase{"ComponentsJoinedAbsentOnesEmpty",
                  [](CardObject& o) {
                    CardProperty& n = AddProperty(o, {"N"});
                    ASSERT_TRUE(SetValue(n, 0, "Zhang"));
                    // Index 2 skips index 1, which stays absent and is written as nothing between
                    // two semicolons.
                    ASSERT_TRUE(SetValue(n, 2, "x;y"));
                  },
                  "BEGIN:VCARD\r\nN:Zhang;;x;y\r\nEND:VCARD\r\n"},
        WriteCase{"EmptyValueAndGroupAndEmptyWords",
                  [](CardObject& o) {
                    // The empty word is left out together with its semicolon, giving TEL;WORK and
                    // not TEL;;WORK.
                    CardProperty& p = AddProperty(o, {"TEL", "", "WORK"});
                    p.group = "item1";
                    AddProperty(o, {"NOTE"});
                  },
                  "BEGIN:VCARD\r\nNOTE:\r\nitem1.TEL;WORK:\r\nEND:VCARD\r\n"},
        WriteCase{"QuotedSemicolon", [](CardObject& o) { Quoted(o, "NOTE", "a;b"); },
                  "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3Bb\r\nEND:VCARD\r\n"},
        WriteCase{"QuotedLineBreakPair", [](CardObject& o) { Quoted(o, "NOTE", "x\r\ny"); },
                  "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:x=0D=\r\n=0Ay\r\nEND:VCARD\r\n"},
        WriteCase{"QuotedKeepsItsSafeCharacters",
                  [](CardObject& o) { Quoted(o, "NOTE", "Az09 !',-.?:=\xE4"); },
                  "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:Az09 !',-.?=3A=3D=E4\r\n"
                  "END:VCARD\r\n"},
        WriteCase{"QuotedBreaksBefore76Columns",
                  [](CardObject& o) { Quoted(o, "NOTE", std::string(60, 'a') + "\xE4\xE4"); },
                  // The head takes 31 columns: 43 letters fit, then "=" CRLF.
                  "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:" + std::string(43, 'a') +
                      "=\r\n" + std::string(17, 'a') + "=E4=E4\r\nEND:VCARD\r\n"},
        WriteCase{"QuotedComponentsShareTheColumn",
                  [](CardObject& o) {
                    CardProperty& adr = AddProperty(o, {"ADR", "HOME"});
                    ASSERT_TRUE(SetEncodedValue(adr, "Road 1", 2, CardEncoding::kQuotedPrintable));
                    // SetValue leaves the encoding chosen above in force, so this value is escaped
                    // too and its "=" becomes =3D.
                    ASSERT_TRUE(SetValue(adr, 3, "Bei=jing"));
                  },
                  "BEGIN:VCARD\r\nADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Road 1;Bei=3Djing\r\n"
                  "END:VCARD\r\n"},
        WriteCase{"Base64InIndentedLines",
                  [](CardObject& o) {
                    CardProperty& photo = AddProperty(o, {"PHOTO"});
                    ASSERT_TRUE(
                        SetEncodedValue(photo, std::string(49, '\xFF'), 0, CardEncoding::kBase64));
                  },
                  "BEGIN:VCARD\r\nPHOTO;BASE64:\r\n    " + std::string(64, '/') +
                      "\r\n    /w==\r\n" + "\r\nEND:VCARD\r\n"},
        WriteCase{"NestedObjectHasNoLineEndOfItsOwn",
                  [](CardObject& o) {
                    CardProperty& agent = AddProperty(o, {"AGENT"});
                    // A nested card needs both the kObject encoding and the object, which the
                    // property owns. Its END line already closes the value, so no further line end
                    // follows, unlike after Base64.
                    agent.encoding = CardEncoding::kObject;
                    agent.nested = std::make_unique<CardObject>(CardObject{"VCARD", {}});
                    ASSERT_TRUE(SetValue(AddProperty(*agent.nested, {"FN"}), 0, "A"));
                  },
                  "BEGIN:VCARD\r\nAGENT:BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nEND:VCARD\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardWriterTest, NoQuotedLineExceedsTheLimit) {
  CardObject object{"VCARD", {}};
  // Each \x01 takes three columns as =01 and each b takes one, so breaks are tried with both
  // widths.
  Quoted(object, "NOTE", std::string(500, '\x01') + std::string(300, 'b'));
  const std::string text = WriteCardText(object);
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::size_t length = end - start;
    // A line that ends in the "=" of a soft break may have one column more, as that sign is not
    // part of the content.
    EXPECT_LE(length, text[end - 1] == '=' ? 77u : 76u) << text.substr(start, length);
  }
  // Reading the text back shows that the soft breaks add nothing to the value and lose nothing
  // from it.
  const auto read = ReadCardText(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(ValueText((*read)[0].properties[0], 0),
            std::string(500, '\x01') + std::string(300, 'b'));
}

// The index may be at most the current size plus four. From size 0, index 4 is taken and the size
// becomes 5; then 10 is refused, being more than 5 + 4, and 9 is taken.
TEST(CardWriterTest, SetValueGrowsAtMostFourBeyondTheEnd) {
  CardProperty property;
  EXPECT_TRUE(SetValue(property, 4, "e"));
  EXPECT_EQ(property.values.size(), 5u);
  // The slots skipped over hold no value at all, which GetValue reports as null and not as an
  // empty string.
  EXPECT_EQ(GetValue(property, 0), nullptr);
  EXPECT_FALSE(SetValue(property, 10, "x"));
  EXPECT_TRUE(SetValue(property, 9, "x"));
  EXPECT_EQ(ValueText(property, 9), "x");
}

// 7BIT, ENCODING=QUOTED-PRINTABLE and BASE64 take turns in the same place in the word list, so the
// property doesn't end up with two encodings and X keeps its position.
TEST(CardWriterTest, ChangingTheEncodingReplacesItsWordInPlace) {
  CardProperty property;
  property.words = {"NOTE", "7BIT", "X"};
  ASSERT_TRUE(SetValue(property, 0, "old"));
  ASSERT_TRUE(SetEncodedValue(property, "new", 1, CardEncoding::kQuotedPrintable));
  EXPECT_EQ(property.words, (std::vector<std::string>{"NOTE", "ENCODING=QUOTED-PRINTABLE", "X"}));
  // A change of encoding drops the old values: "old" at index 0 is gone, and just index 1 is set.
  EXPECT_EQ(GetValue(property, 0), nullptr);
  EXPECT_EQ(ValueText(property, 1), "new");
  ASSERT_TRUE(SetEncodedValue(property, "bytes", 3, CardEncoding::kBase64));
  EXPECT_EQ(property.words, (std::vector<std::string>{"NOTE", "BASE64", "X"}));
  // A Base64 property has a single value, so the index 3 passed in is not used and the bytes land
  // at index 0.
  EXPECT_EQ(property.values.size(), 1u);
  EXPECT_EQ(ValueText(property, 0), "bytes");
}

TEST(CardWriterTest, FindMatchesWordsAndGroupIgnoringCase) {
  CardObject object{"VCARD", {}};
  AddProperty(object, {"TEL", "WORK"});
  AddProperty(object, {"tel", "home", "CELL"}).group = "Item1";
  AddProperty(object, {"EMAIL"});
  EXPECT_EQ(FindProperties(object, {"TEL"}).size(), 2u);
  // Further words narrow the search, and each has to be among the property's words; CELL, which
  // wasn't asked for, does no harm.
  EXPECT_EQ(FindProperties(object, {"TEL", "HOME"}).size(), 1u);
  // "*" stands for any property name.
  EXPECT_EQ(FindProperties(object, {"*"}).size(), 3u);
  EXPECT_EQ(FindProperties(object, {"TEL"}, "item1").size(), 1u);
  EXPECT_EQ(FindProperties(object, {"TEL"}, "item2").size(), 0u);
  // The first match is the one added last, since new properties go in front.
  EXPECT_EQ(FindProperty(object, {"TEL"})->words[0], "tel");
  EXPECT_EQ(FindProperty(object, {"FAX"}), nullptr);
}

TEST(CardWriterTest, WritesAFileWhole) {
  test::TempDir dir;
  CardObject object{"VCALENDAR", {}};
  ASSERT_TRUE(SetValue(AddProperty(object, {"SUMMARY"}), 0, "x"));
  ASSERT_TRUE(WriteCardFile(dir.File("a.vcs"), object));
  const auto read = ReadCardFile(dir.File("a.vcs"));
  ASSERT_TRUE(read);
  EXPECT_EQ(WriteCardText(*read), WriteCardText(object));
  // The folder of the file is not created, so writing into a missing one fails.
  EXPECT_FALSE(WriteCardFile(dir.File("missing/a.vcs"), object));
}

}  // namespace
}  // namespace orv
