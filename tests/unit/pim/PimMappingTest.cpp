/*
 * Checks the XML lists of OID, SID and Version texts that PimMapping keeps, one file per kind of
 * item in a given folder. The load cases write a file by hand and compare the entries read from
 * it. The other tests edit a list in memory, save it, and look at the text or load it into a
 * second mapping. Order matters throughout, since the entries are compared as a sequence.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pim/PimMapping.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

// Binary mode keeps the bytes as given. The folder must exist already, as the stream does not
// create it.
void Write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A file that cannot be opened gives an empty string, not an error.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Gives a braced list its type, which EXPECT_EQ cannot deduce by itself.
PimMappingList Entries(std::initializer_list<PimMappingEntry> entries) { return entries; }

// One row of the load table: the file to write, the result LoadMapping must return and the entries
// it must leave. The name becomes part of the test's name, so it must be unique and hold just
// letters, digits or underscores.
struct LoadCase {
  const char* name;
  PimKind kind;
  const char* file;  // null: no file
  bool loaded;
  PimMappingList entries;
};

class PimMappingLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(PimMappingLoad, ReadsTheEntriesOfItsKind) {
  const LoadCase& c = GetParam();
  test::TempDir dir;
  if (c.file != nullptr) Write(dir.File(std::string(MappingFileName(c.kind))), c.file);
  PimMapping mapping(c.kind, dir.path());
  EXPECT_EQ(mapping.LoadMapping(), c.loaded);
  // Compared after a failed load too, where the list must be empty.
  EXPECT_EQ(mapping.Entries(), c.entries);
}

// An empty file counts as a failed load, not as an empty list. The root's name is not checked,
// elements of other kinds are skipped, and a missing or empty child becomes an empty text. Spaces
// stay: " 12 " is not trimmed to "12".
INSTANTIATE_TEST_SUITE_P(
    Files, PimMappingLoad,
    testing::Values(
        LoadCase{"Missing", PimKind::kContacts, nullptr, false, {}},
        LoadCase{"NotXml", PimKind::kContacts, "<mapping><contact>", false, {}},
        LoadCase{"Empty", PimKind::kTasks, "", false, {}},
        LoadCase{"OtherRootName", PimKind::kContacts,
                 "<list><contact><OID>7</OID><SID>s7</SID><Version>3</Version></contact></list>",
                 true, Entries({{"7", "s7", "3"}})},
        LoadCase{"OnlyItsOwnElements", PimKind::kAppointments,
                 "<mapping><contact><OID>1</OID></contact><calendar><OID>2</OID><SID>b</SID>"
                 "<Version>v</Version></calendar><calendar><SID>c</SID></calendar></mapping>",
                 true, Entries({{"2", "b", "v"}, {"", "c", ""}})},
        LoadCase{"TextsKeptAsTheyAre", PimKind::kTasks,
                 "<mapping><task><OID> 12 </OID><SID>Ab</SID><Version>x1</Version></task>"
                 "</mapping>",
                 true, Entries({{" 12 ", "Ab", "x1"}})},
        LoadCase{"EnterpriseFile", PimKind::kEnterpriseContacts,
                 "<mapping><econtact><OID>5</OID><SID/><Version/></econtact></mapping>", true,
                 Entries({{"5", "", ""}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PimMappingTest, EachKindHasItsFileAndElement) {
  const struct {
    PimKind kind;
    const char* element;
    const char* file;
  } kinds[] = {{PimKind::kContacts, "contact", "contact.xml"},
               {PimKind::kAppointments, "calendar", "calendar.xml"},
               {PimKind::kTasks, "task", "task.xml"},
               {PimKind::kEnterpriseContacts, "econtact", "econtact.xml"}};
  for (const auto& k : kinds) {
    EXPECT_EQ(MappingElementName(k.kind), k.element);
    EXPECT_EQ(MappingFileName(k.kind), k.file);
  }
  EXPECT_EQ(PimKindFromNumber(2), PimKind::kTasks);
  // A number without a kind, such as 4 or -1, gives an empty optional, so callers must test the
  // result before using it.
  EXPECT_FALSE(PimKindFromNumber(4).has_value());
  EXPECT_FALSE(PimKindFromNumber(-1).has_value());
}

TEST(PimMappingTest, SaveWritesEveryEntryInOrderAndLoadsBack) {
  test::TempDir dir;
  PimMapping mapping(PimKind::kAppointments, dir.path());
  // Loading fails as there is no file yet, but the mapping can still be filled and saved.
  EXPECT_FALSE(mapping.LoadMapping());
  mapping.AppendEntry({"1", "a", "v1"});
  mapping.AppendEntry({"2", "", ""});
  // The & and < have to be escaped on saving and restored on loading for the lists to match below.
  mapping.AppendEntry({"3", "c&<", "v3"});
  ASSERT_EQ(mapping.SaveMapping(), S_OK);
  const std::string text = Read(dir.File("calendar.xml"));
  // Searching backwards from position 0 tests the start of the text, so nothing may stand before
  // the root element.
  EXPECT_EQ(text.rfind("<mapping>", 0), 0u) << text;
  EXPECT_LT(text.find("<OID>1</OID>"), text.find("<SID>a</SID>"));
  EXPECT_LT(text.find("<SID>a</SID>"), text.find("<Version>v1</Version>"));
  PimMapping again(PimKind::kAppointments, dir.path());
  ASSERT_TRUE(again.LoadMapping());
  EXPECT_EQ(again.Entries(), mapping.Entries());
}

TEST(PimMappingTest, DuplicateSidsActOnTheFirstOnly) {
  PimMapping mapping(PimKind::kContacts, "/nonexistent/");
  mapping.AppendEntry({"1", "s", "v1"});
  mapping.AppendEntry({"2", "t", "v2"});
  mapping.AppendEntry({"3", "s", "v3"});
  ASSERT_NE(mapping.FindBySid("s"), nullptr);
  EXPECT_EQ(mapping.FindBySid("s")->oid, "1");
  EXPECT_EQ(mapping.FindBySid("S"), nullptr);

  // Takes out the first "s", OID 1, and appends the new entry; the duplicate with OID 3 stays
  // where it is.
  mapping.ReplaceBySid({"9", "s", "v9"});
  EXPECT_EQ(mapping.Entries(), Entries({{"2", "t", "v2"}, {"3", "s", "v3"}, {"9", "s", "v9"}}));

  // OID 3 is now the first "s" and goes; OID 9 stays.
  EXPECT_EQ(mapping.RemoveBySid("s"), S_OK);
  EXPECT_EQ(mapping.Entries(), Entries({{"2", "t", "v2"}, {"9", "s", "v9"}}));
  EXPECT_EQ(mapping.RemoveBySid("nothing"), E_FAIL);
  EXPECT_EQ(mapping.Entries().size(), 2u);
}

TEST(PimMappingTest, ReplaceMovesTheEntryToTheEndOfTheFile) {
  test::TempDir dir;
  PimMapping mapping(PimKind::kTasks, dir.path());
  mapping.AppendEntry({"1", "a", "1"});
  mapping.AppendEntry({"2", "b", "1"});
  mapping.ReplaceBySid({"1", "a", "2"});
  ASSERT_EQ(mapping.SaveMapping(), S_OK);
  const std::string text = Read(dir.File("task.xml"));
  // Replacing "a" turns the order a, b into b, a, and the file follows the list.
  EXPECT_LT(text.find("<SID>b</SID>"), text.find("<SID>a</SID>"));
}

TEST(PimMappingTest, EnterpriseContactsComeFromTheirOwnFile) {
  test::TempDir dir;
  Write(dir.File("econtact.xml"), "<mapping><econtact><OID>4</OID></econtact></mapping>");
  Write(dir.File("contact.xml"), "<mapping><contact><OID>5</OID></contact></mapping>");
  PimMapping mapping(PimKind::kContacts, dir.path());
  PimMappingList enterprise;
  ASSERT_TRUE(mapping.LoadEnterpriseInto(enterprise));
  EXPECT_EQ(enterprise, Entries({{"4", "", ""}}));
  // The enterprise entries go to the caller's list alone; the mapping's own list stays empty,
  // though contact.xml is there.
  EXPECT_TRUE(mapping.Entries().empty());
  std::remove(dir.File("econtact.xml").c_str());
  EXPECT_FALSE(mapping.LoadEnterpriseInto(enterprise));
  // A failed load clears the caller's list, so OID 4 from the first call does not linger.
  EXPECT_TRUE(enterprise.empty());
}

TEST(PimMappingTest, SaveIntoAMissingFolderFailsAndKeepsTheList) {
  PimMapping mapping(PimKind::kContacts, "/nonexistent-folder/");
  mapping.AppendEntry({"1", "a", "1"});
  EXPECT_EQ(mapping.SaveMapping(), E_FAIL);
  // The entry outlives the failed save, so the caller still has it.
  EXPECT_EQ(mapping.Entries().size(), 1u);
}

}  // namespace
}  // namespace orv
