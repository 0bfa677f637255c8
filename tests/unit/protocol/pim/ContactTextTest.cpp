/*
 * Checks the mapping between a PimContact and its card text in both directions, and the comparison
 * of a contact with an earlier text of itself. ContactToCardText is held to whole texts or to
 * chosen lines. CardTextToContact is run over a table of short cards, each with a check on the
 * resulting fields, and over contacts that are already filled, to see what it leaves alone.
 * ContactChangedSince takes a text as backup and has to report a changed field, but not one the
 * text doesn't carry. FullContact from the shared samples is the common starting point.
 */
#include <gtest/gtest.h>

#include <functional>

#include "protocol/pim/ContactText.h"
#include "tests/unit/pim/PimSamples.h"

namespace orv {
namespace {

// The shared sample, with the FileAs that reading its card gives.
PimContact Full() {
  PimContact c = test::FullContact();
  // The order is last, middle, first, whereas the N property holds last, first, middle. Without
  // this line the comparison after reading would fail on fileAs.
  c.fileAs = c.lastName + c.middleName + c.firstName;
  return c;
}

// Empty fields still get their property, so that a later reader can tell an emptied field from one
// that was never mentioned. A date that isn't set is written as 00-1-1-1, and an address without
// parts as seven empty components with six semicolons between them.
TEST(ContactTextTest, AContactWithOnlyAMobileNumberWritesEveryProperty) {
  PimContact c;
  c.mobileTelephoneNumber = "13800138000";
  EXPECT_EQ(ContactToCardText(c),
            "BEGIN:VCARD\r\n"
            "X-ANNIVERSARY:00-1-1-1\r\n"
            "BDAY:00-1-1-1\r\n"
            "X-SUFFIX:\r\n"
            "NOTE;ENCODING=QUOTED-PRINTABLE:\r\n"
            "X-RadioPhone:\r\n"
            "ADR;WORK;ENCODING=QUOTED-PRINTABLE:;;;;;;\r\n"
            "ADR;ENCODING=QUOTED-PRINTABLE:;;;;;;\r\n"
            "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;;;;;\r\n"
            "N:;;\r\n"
            "TITLE:\r\n"
            "URL:\r\n"
            "CATEGORIES:\r\n"
            "X-CHILDREN:\r\n"
            "X-ASSISTANT:;\r\n"
            "X-CARPHONE:\r\n"
            "TEL;HOME;FAX:\r\n"
            "X-SPOUSE:\r\n"
            "TEL;HOME:\r\n"
            "TEL;HOME:\r\n"
            "TEL;WORK:\r\n"
            "TEL;WORK:\r\n"
            "X-PAGER:\r\n"
            "X-OFFICE:\r\n"
            "TEL;HOME;CELL:13800138000\r\n"
            "EMAIL;HOME:\r\n"
            "EMAIL;WORK:\r\n"
            "EMAIL:\r\n"
            "ORG:;\r\n"
            "TEL;WORK;FAX:\r\n"
            "END:VCARD\r\n");
}

TEST(ContactTextTest, EveryFieldHasItsPropertyAndReadsBack) {
  const PimContact full = Full();
  const std::string text = ContactToCardText(full);
  // Each entry starts with a line end, so it can match just at the start of a line. The ADR entry
  // shows a break inside a character: 35 columns of head, 28 up to the last semicolon and 12 for
  // four escaped bytes make 75, and "=" is the 76th. The two HOME numbers differ by position
  // alone, so their order matters.
  for (const char* line :
       {"\r\nBDAY:19800229\r\n", "\r\nX-ANNIVERSARY:20051001\r\n", "\r\nN:张;三;M\r\n",
        "\r\nTEL;HOME:6\r\nTEL;HOME:5\r\n", "\r\nTEL;WORK:4\r\nTEL;WORK:3\r\n",
        "\r\nADR;WORK;ENCODING=QUOTED-PRINTABLE:;;Work "
        "3;Shanghai;SH;200000;=E4=B8=AD=E5=\r\n=9B=BD\r\n",
        "\r\nNOTE;ENCODING=QUOTED-PRINTABLE:line one=0D=\r\n=0Aline two, with",
        "\r\nX-ASSISTANT:Wang;9\r\n", "\r\nORG:Orvan;Mail\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  PimContact read;
  ASSERT_TRUE(CardTextToContact(text, read));
  EXPECT_EQ(read, full);
  EXPECT_FALSE(ContactChangedSince(full, text));
  // The 00-1-1-1 dates of an empty contact count as no date, so it matches its own text.
  EXPECT_FALSE(ContactChangedSince(PimContact{}, ContactToCardText(PimContact{})));
}

// One card for the reader: the lines between BEGIN and END, and a check on the contact they give.
struct ReadCase {
  const char* name;
  std::string lines;
  std::function<void(const PimContact&)> check;
};

class ContactTextRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ContactTextRead, TakesTheFieldsByTheCardsRules) {
  // The contact starts out empty, so an empty field in a check means that no line filled it.
  PimContact c;
  ASSERT_TRUE(CardTextToContact("BEGIN:VCARD\r\n" + GetParam().lines + "END:VCARD\r\n", c));
  GetParam().check(c);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, ContactTextRead,
    testing::Values(
        ReadCase{"OnlyTheFirstCellIsTheMobile", "TEL;CELL:1\r\nTEL;HOME;CELL:2\r\n",
                 [](const PimContact& c) {
                   EXPECT_EQ(c.mobileTelephoneNumber, "1");
                   // The second CELL line is dropped. Its HOME qualifier doesn't turn it into a
                   // home number.
                   EXPECT_EQ(c.homeTelephoneNumber, "");
                 }},
        ReadCase{"NameWithEmptyThirdComponent", "N:Zhang;San;\r\n",
                 [](const PimContact& c) {
                   EXPECT_EQ(c.lastName, "Zhang");
                   EXPECT_EQ(c.firstName, "San");
                   EXPECT_EQ(c.middleName, "");
                   // Built from last, middle and first name without separators: "Zhang" + "" +
                   // "San".
                   EXPECT_EQ(c.fileAs, "ZhangSan");
                 }},
        ReadCase{"LowerCaseQualifierIsNotHome", "tel;home:5\r\n",
                 [](const PimContact& c) {
                   // Property names are matched in any case, but qualifiers as they are written:
                   // "tel" is recognised, "home" isn't HOME.
                   EXPECT_EQ(c.homeTelephoneNumber, "");
                   EXPECT_EQ(c.mobileTelephoneNumber, "");
                 }},
        ReadCase{"PhonesInFileOrder",
                 "TEL;HOME:1\r\nTEL;WORK:2\r\nTEL;HOME:3\r\nTEL;HOME:4\r\nTEL;WORK;FAX:5\r\n"
                 "TEL;WORK:6\r\nTEL:7\r\nTEL;HOME;FAX:8\r\n",
                 [](const PimContact& c) {
                   // HOME lines fill the first and then the second home number, here 1 and 3; the
                   // third, 4, is dropped. FAX lines go to the fax fields and don't use up a
                   // place, so the second WORK number is 6 and not 5. TEL without a qualifier
                   // reaches none of these fields.
                   EXPECT_EQ(c.homeTelephoneNumber, "1");
                   EXPECT_EQ(c.home2TelephoneNumber, "3");
                   EXPECT_EQ(c.businessTelephoneNumber, "2");
                   EXPECT_EQ(c.business2TelephoneNumber, "6");
                   EXPECT_EQ(c.businessFaxNumber, "5");
                   EXPECT_EQ(c.homeFaxNumber, "8");
                 }},
        ReadCase{"EmailsByQualifierLaterWins",
                 "EMAIL:a\r\nEMAIL;WORK:b\r\nEMAIL;HOME:c\r\nEMAIL;INTERNET:d\r\n",
                 [](const PimContact& c) {
                   // An address that is neither WORK nor HOME goes to email1, so d from the
                   // INTERNET line replaces a.
                   EXPECT_EQ(c.email1Address, "d");
                   EXPECT_EQ(c.email2Address, "b");
                   EXPECT_EQ(c.email3Address, "c");
                 }},
        ReadCase{"AddressesByQualifier", "ADR;WORK:;;W;C\r\nADR;POSTAL:;;O\r\nADR;HOME:;;H\r\n",
                 [](const PimContact& c) {
                   // The first two components are skipped; the street is the third and the city
                   // the fourth. POSTAL, being neither WORK nor HOME, ends up in the other
                   // address.
                   EXPECT_EQ(c.businessAddress, (PimAddress{"W", "C", "", "", ""}));
                   EXPECT_EQ(c.otherAddress.street, "O");
                   EXPECT_EQ(c.homeAddress.street, "H");
                 }},
        ReadCase{"NamesIgnoreCaseDatesByPosition", "bday:20010203xyz\r\nx-radiophone:9\r\n",
                 [](const PimContact& c) {
                   // Year, month and day are cut out at fixed positions, 2001, 02 and 03, and what
                   // follows the eighth character is ignored.
                   EXPECT_EQ(c.birthday, (PimDateTime{2001, 2, 3, 0, 0, 0}));
                   EXPECT_EQ(c.radioTelephoneNumber, "9");
                 }},
        ReadCase{"AnUnreadableDateIsNone", "BDAY:00-1-1-1\r\nX-ANNIVERSARY:1999\r\n",
                 [](const PimContact& c) {
                   // 00-1-1-1 is what the writer puts out for a missing date, so it has to come
                   // back as none.
                   EXPECT_FALSE(c.birthday);
                   EXPECT_FALSE(c.anniversary);
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContactTextTest, AnEmptyOrBrokenTextChangesNothing) {
  // Starts from a full contact, so that fields overwritten before the failure was noticed would
  // show up.
  PimContact c = Full();
  EXPECT_FALSE(CardTextToContact("", c));
  // A single property with an encoding the reader doesn't accept makes the whole card fail.
  EXPECT_FALSE(CardTextToContact("BEGIN:VCARD\r\nNOTE;8BIT:x\r\nEND:VCARD\r\n", c));
  EXPECT_EQ(c, Full());
}

TEST(ContactTextTest, AbsentPropertiesLeaveTheirFields) {
  PimContact c = Full();
  // Without an N line, fileAs isn't built anew either and keeps its old value.
  ASSERT_TRUE(CardTextToContact("BEGIN:VCARD\r\nTITLE:New\r\nEND:VCARD\r\n", c));
  PimContact expected = Full();
  expected.jobTitle = "New";
  EXPECT_EQ(c, expected);
}

TEST(ContactTextTest, AChangeOfAnyFieldIsSeen) {
  const std::string backup = ContactToCardText(Full());
  // One change each to a nested part, a second number, a long text, a removed date, a date's day
  // and an emptied field.
  const std::function<void(PimContact&)> changes[] = {
      [](PimContact& c) { c.homeAddress.country = "x"; },
      [](PimContact& c) { c.home2TelephoneNumber = "x"; },
      [](PimContact& c) { c.body += "x"; },
      [](PimContact& c) { c.birthday.reset(); },
      [](PimContact& c) { c.anniversary->day = 2; },
      [](PimContact& c) { c.assistantTelephoneNumber = ""; },
  };
  for (const auto& change : changes) {
    // Each change gets a fresh copy; otherwise the first difference would hide that a later one
    // isn't noticed.
    PimContact c = Full();
    change(c);
    EXPECT_TRUE(ContactChangedSince(c, backup));
  }
  // A backup without dates does not compare them; FileAs is not compared.
  PimContact c = Full();
  c.fileAs = "other";
  EXPECT_FALSE(ContactChangedSince(c, backup));
  PimContact dated;
  dated.mobileTelephoneNumber = "1";
  dated.birthday = PimDateTime{2000, 1, 1, 0, 0, 0};
  // The phone number is the same on both sides, so the birthday is the one difference, and the
  // text has no BDAY line to hold it against.
  EXPECT_FALSE(ContactChangedSince(dated, "BEGIN:VCARD\r\nTEL;CELL:1\r\nEND:VCARD\r\n"));
}

}  // namespace
}  // namespace orv
