/*
 * Runs PimHelper against an in-memory store and a temporary folder, and checks how items, their
 * texts and their backup files stay in step. Text that comes in becomes a store item plus a backup
 * file named after the new id; later the item is compared with that file to tell whether it has
 * changed. Contacts are kept as .vcf, tasks and appointments as .vcs, all under PIMBackup. The
 * tests look at the store and the files directly, so a wrong answer from the helper can't hide a
 * wrong state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pim/MemoryPimStore.h"
#include "protocol/pim/CalendarText.h"
#include "protocol/pim/ContactText.h"
#include "protocol/pim/PimHelper.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

// Binary mode keeps CR LF as stored. A missing file gives an empty string, so a test for absence
// has to ask the file system.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class PimHelperTest : public testing::Test {
 protected:
  std::string Backup(const std::string& name) { return dir_.File("PIMBackup/" + name); }
  test::TempDir dir_;
  MemoryPimStore store_;
};

TEST_F(PimHelperTest, ReceivedTextBecomesANewItemAndItsBackup) {
  PimHelper helper(&store_, PimKind::kContacts, dir_.path());
  const std::string text = "BEGIN:VCARD\r\nN:Zhang;San;\r\nTEL;CELL:138\r\nEND:VCARD\r\n";
  std::string oid = "";
  ASSERT_EQ(helper.CreateItemFromData(text, oid), S_OK);
  // The backup holds the received text itself and not one written anew from the item, which would
  // list all properties.
  EXPECT_EQ(Read(Backup(oid + ".vcf")), text);
  PimItem item;
  ASSERT_EQ(store_.ReadItem(PimKind::kContacts, OidFromText(oid), item), S_OK);
  EXPECT_EQ(std::get<PimContact>(item).mobileTelephoneNumber, "138");
  EXPECT_EQ(std::get<PimContact>(item).fileAs, "ZhangSan");
  ASSERT_EQ(helper.LoadItemIds(), S_OK);
  EXPECT_EQ(helper.ItemIds(), std::vector<PimOid>{OidFromText(oid)});
  // Only what the text carries is compared: the item is unchanged.
  EXPECT_FALSE(helper.ItemChanged(oid));
}

// The item is created with default fields, and the backup still keeps the text that couldn't be
// read.
TEST_F(PimHelperTest, AnUnreadableTextGivesAnEmptyItemAllTheSame) {
  PimHelper helper(&store_, PimKind::kTasks, dir_.path());
  std::string oid;
  ASSERT_EQ(helper.CreateItemFromData("not a calendar", oid), S_OK);
  EXPECT_EQ(Read(Backup(oid + ".vcs")), "not a calendar");
  PimItem item;
  ASSERT_EQ(store_.ReadItem(PimKind::kTasks, OidFromText(oid), item), S_OK);
  EXPECT_TRUE(std::get<PimTask>(item) == PimTask{});
}

TEST_F(PimHelperTest, ChangesAreToldAgainstTheBackup) {
  PimHelper helper(&store_, PimKind::kAppointments, dir_.path());
  PimAppointment a;
  a.subject = "Lunch";
  PimOid oid = 0;
  ASSERT_EQ(store_.CreateItem(a, oid), S_OK);
  const std::string text = std::to_string(oid);
  EXPECT_FALSE(helper.ItemChanged(text));  // no backup yet
  ASSERT_EQ(helper.SaveBackup(text), S_OK);
  EXPECT_EQ(Read(Backup(text + ".vcs")), AppointmentToCalendarText(a));
  EXPECT_FALSE(helper.ItemChanged(text));
  a.location = "Canteen";
  // The helper reads the item from the store, so the new location has to be saved before
  // ItemChanged can see it.
  ASSERT_EQ(store_.SaveItem(oid, a), S_OK);
  EXPECT_TRUE(helper.ItemChanged(text));
  ASSERT_EQ(helper.DeleteBackup(text), S_OK);
  EXPECT_FALSE(std::filesystem::exists(Backup(text + ".vcs")));
  // Deleting a backup that is already gone counts as success.
  EXPECT_EQ(helper.DeleteBackup(text), S_OK);
  EXPECT_FALSE(helper.ItemChanged(text));
}

TEST_F(PimHelperTest, ExportGoesThroughTheTemporaryFileAndLeavesNone) {
  PimHelper helper(&store_, PimKind::kContacts, dir_.path());
  PimContact c;
  c.lastName = "Li";
  PimOid oid = 0;
  ASSERT_EQ(store_.CreateItem(c, oid), S_OK);
  std::string data = "";
  ASSERT_EQ(helper.ExportItem(std::to_string(oid), data), S_OK);
  EXPECT_EQ(data, ContactToCardText(c));
  EXPECT_FALSE(std::filesystem::exists(Backup("temp.vcf")));
  // An id that isn't in the store is an error, not an empty export.
  EXPECT_EQ(helper.ExportItem("999", data), E_FAIL);
  ASSERT_EQ(helper.DeleteItem(std::to_string(oid)), S_OK);
  ASSERT_EQ(helper.LoadItemIds(), S_OK);
  EXPECT_TRUE(helper.ItemIds().empty());
}

TEST_F(PimHelperTest, WithoutAStoreEveryItemOperationFails) {
  PimHelper helper(nullptr, PimKind::kContacts, dir_.path());
  std::string out;
  EXPECT_EQ(helper.LoadItemIds(), E_FAIL);
  EXPECT_TRUE(helper.ItemIds().empty());
  // With a plain bool there is no way to report the failure, so an item that can't be read counts
  // as unchanged.
  EXPECT_FALSE(helper.ItemChanged("1"));
  EXPECT_EQ(helper.DeleteItem("1"), E_FAIL);
  EXPECT_EQ(helper.SaveBackup("1"), E_FAIL);
  EXPECT_EQ(helper.CreateItemFromData("x", out), E_FAIL);
  EXPECT_EQ(helper.ExportItem("1", out), E_FAIL);
}

// The file name is made from the parsed number and not from the text. Reading skips leading blanks
// and stops at the first character that isn't a digit, so " 1/../../x" names 1.vcf.
TEST_F(PimHelperTest, OidTextsAreReadAsNumbersSoNoPathLeavesTheFolder) {
  PimHelper helper(&store_, PimKind::kContacts, dir_.path());
  PimOid oid = 0;
  ASSERT_EQ(store_.CreateItem(PimContact{}, oid), S_OK);
  ASSERT_EQ(helper.SaveBackup(" " + std::to_string(oid) + "/../../x"), S_OK);
  EXPECT_TRUE(std::filesystem::exists(Backup(std::to_string(oid) + ".vcf")));
  EXPECT_EQ(OidFromText("12abc"), 12u);
}

}  // namespace
}  // namespace orv
