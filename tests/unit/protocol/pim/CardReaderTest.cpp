#include <gtest/gtest.h>

#include "protocol/pim/CardReader.h"
#include "protocol/pim/CardWriter.h"

namespace orv {
namespace {

// What a read gives, written back: the chain's own texts, or "none".
std::string ReadBack(std::string_view text) {
  const auto objects = ReadCardText(text);
  return objects ? WriteCardText(*objects) : "none";
}

struct ReadCase {
  const char* name;
  std::string text;
  std::string read;  // as WriteCardText prints what was read
};

class CardReaderTexts : public testing::TestWithParam<ReadCase> {};

TEST_P(CardReaderTexts, ReadsByTheDialectsRules) {
  EXPECT_EQ(ReadBack(GetParam().text), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CardReaderTexts,
    testing::Values(
        ReadCase{"EmptyText", "", "none"}, ReadCase{"NoObject", "TEL:1\r\nNOTE:x\r\n", "none"},
        ReadCase{"PropertiesOutsideAreDropped", "X:1\r\nBEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\nY:2",
                 "BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n"},
        ReadCase{"EmptyLinesIgnored", "BEGIN:VCARD\r\n\r\n\r\nTEL:1\r\n\nN:a\r\nEND:VCARD\r\n",
                 "BEGIN:VCARD\r\nTEL:1\r\nN:a\r\nEND:VCARD\r\n"},
        ReadCase{"LinesWithoutColonAreDiscarded", "BEGIN:VCARD\r\nGARBAGE\r\nTEL:1\r\nEND:x\r\n",
                 "BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n"},
        ReadCase{"ContinuationKeepsTheSpace", "BEGIN:VCARD\r\nNOTE:ab\r\n cd;e\r\nEND:VCARD",
                 "BEGIN:VCARD\r\nNOTE:ab cd;e\r\nEND:VCARD\r\n"},
        ReadCase{"GroupsAndEscapedSemicolon", "BEGIN:VCARD\r\na.b.TEL;X\\;Y:1\r\nEND:VCARD\r\n",
                 "BEGIN:VCARD\r\na.b.TEL;X;Y:1\r\nEND:VCARD\r\n"},
        ReadCase{"BackslashBeforeAnythingElseFails", "BEGIN:VCARD\r\nTEL\\X:1\r\nEND:VCARD\r\n",
                 "none"},
        ReadCase{"EightBitFails", "BEGIN:VCARD\r\nNOTE;ENCODING=8BIT:x\r\nEND:VCARD\r\n", "none"},
        ReadCase{"QuotedBytesSoftBreaksAndComponents",
                 "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3bb=\r\n=E4;c\r\nEND:VCARD\r\n",
                 "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3Bb=E4;c\r\nEND:VCARD\r\n"},
        ReadCase{"QuotedBadEscapeFails",
                 "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=G1\r\nEND:VCARD\r\n", "none"},
        ReadCase{"QuotedEqualsBeforeOneDigitFails",
                 "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3\r\nEND:VCARD\r\n", "none"},
        ReadCase{"Base64LinesUntilTheNextHead",
                 "BEGIN:VCARD\r\nPHOTO;ENCODING=BASE64:\r\n    QUJD\r\n  REVG!\r\n\r\n"
                 "TEL:1\r\nEND:VCARD\r\n",
                 "BEGIN:VCARD\r\nPHOTO;ENCODING=BASE64:\r\n    QUJDREVG\r\n\r\nTEL:1\r\n"
                 "END:VCARD\r\n"},
        ReadCase{"Base64PaddingAndStrangeCharacters",
                 "BEGIN:VCARD\r\nPHOTO;BASE64:QQ==\r\n Q*==\r\nEND:VCARD\r\n",
                 "BEGIN:VCARD\r\nPHOTO;BASE64:\r\n    QUA=\r\n\r\nEND:VCARD\r\n"},
        ReadCase{"InnerBeginJoinsTheOuterObject",
                 "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
                 "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VCALENDAR\r\n"},
        ReadCase{"EndClosesWhateverItsValue", "begin:A\r\nX:1\r\nend:B\r\nBEGIN:C\r\nY:2\r\n",
                 "BEGIN:A\r\nX:1\r\nEND:A\r\nBEGIN:C\r\nY:2\r\nEND:C\r\n"},
        ReadCase{"PendingPropertyAtTheEnd", "BEGIN:VCARD\r\nTEL:1",
                 "BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n"},
        ReadCase{"LineEndsOfOneCharacter", "BEGIN:VCARD\nTEL:1\nEND:VCARD\n",
                 "BEGIN:VCARD\r\nTEL:1\r\nEND:VCARD\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardReaderTest, ReadsTheNamesQualifiersAndComponents) {
  const auto objects =
      ReadCardText("BEGIN:VCARD\r\nTEL;home;CELL:138\r\nN:Zhang;San;\r\nEND:VCARD\r\n");
  ASSERT_TRUE(objects);
  ASSERT_EQ(objects->size(), 1u);
  const CardObject& card = (*objects)[0];
  EXPECT_EQ(card.name, "VCARD");
  ASSERT_EQ(card.properties.size(), 2u);
  EXPECT_EQ(*GetQualifier(card.properties[0], 0), "TEL");
  EXPECT_TRUE(HasQualifier(card.properties[0], "CELL"));
  EXPECT_FALSE(HasQualifier(card.properties[0], "HOME"));
  EXPECT_EQ(card.properties[1].values.size(), 3u);
  EXPECT_EQ(ValueText(card.properties[1], 2), "");
  EXPECT_EQ(card.properties[0].encoding, CardEncoding::kPlain);
}

TEST(CardReaderTest, WrittenTextsReadBackTheSame) {
  CardObject object{"VCARD", {}};
  CardProperty& note = AddProperty(object, {"NOTE"});
  ASSERT_TRUE(SetEncodedValue(note, std::string("line\r\nnext \x01\xFF=;") + std::string(200, 'z'),
                              0, CardEncoding::kQuotedPrintable));
  CardProperty& photo = AddProperty(object, {"PHOTO"});
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i);
  ASSERT_TRUE(SetEncodedValue(photo, bytes, 0, CardEncoding::kBase64));
  ASSERT_TRUE(SetValue(AddProperty(object, {"TEL", "WORK"}), 1, "2"));
  const std::string text = WriteCardText(object);
  EXPECT_EQ(ReadBack(text), text);
  const auto read = ReadCardText(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(ValueText((*read)[0].properties[1], 0), bytes);
}

}  // namespace
}  // namespace orv
