/*
 * Checks the files VdirPimStore writes and how it shares its folders with other programs. The
 * tests look at the vCard and iCalendar text directly, or put files of their own into the folders
 * and read them through the store. Listing picks up files added or removed since the last look,
 * and saving changes an existing file without dropping properties the item has no field for. The
 * index, pim.db, lies beside the folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pim/VdirPimStore.h"
#include "tests/support/TempDir.h"
#include "tests/unit/pim/PimSamples.h"

namespace orv {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void Write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Sorted, because a directory is iterated in no particular order. A missing folder throws.
std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class VdirPimStoreTest : public testing::Test {
 protected:
  // Each call uses the same folders and index, so a second call acts as a restart of the program.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  std::unique_ptr<VdirPimStore> OpenStore() {
    auto store = std::make_unique<VdirPimStore>(dir_.File("pim/"), dir_.File("pim.db"));
    EXPECT_EQ(store->Open(), S_OK);
    return store;
  }
  std::vector<PimOid> List(IPimStore& store, PimKind kind) {
    std::vector<PimOid> oids;
    EXPECT_EQ(store.ListItems(kind, oids), S_OK);
    return oids;
  }
  test::TempDir dir_;
};

// A card as another program might write it. PimContact has no field for its UID, the "Dr." prefix,
// the VOICE number, the photo or the grouped label, which makes it the test for what a save must
// preserve.
constexpr char kForeignCard[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:khard-1\r\nFN:San Zhang\r\nN:Zhang;San;;Dr.;\r\n"
    "TEL;TYPE=CELL:138\r\nTEL;TYPE=VOICE:99\r\nPHOTO;ENCODING=b;TYPE=JPEG:QUJD\r\n"
    "item1.X-ABLABEL:custom\r\nEMAIL;TYPE=INTERNET:a@x.cn\r\nEND:VCARD\r\n";

TEST_F(VdirPimStoreTest, OneFilePerItemInItsKindsFolder) {
  auto store = OpenStore();
  PimOid contact = 0, appointment = 0, task = 0;
  ASSERT_EQ(store->CreateItem(test::FullContact(), contact), S_OK);
  ASSERT_EQ(store->CreateItem(test::FullAppointment(), appointment), S_OK);
  ASSERT_EQ(store->CreateItem(test::FullTask(), task), S_OK);
  const auto contacts = Files(store->Folder(PimKind::kContacts));
  ASSERT_EQ(contacts.size(), 1u);
  // The file's base name is the store's choice, so just the extension is checked.
  EXPECT_NE(contacts[0].find(".vcf"), std::string::npos);
  const std::string card = Read(store->Folder(PimKind::kContacts) + contacts[0]);
  EXPECT_EQ(card.rfind("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:", 0), 0u) << card;
  // The leading line break ties the match to the start of a line. The parts are family, given and
  // middle name, prefix and suffix; the sample has no prefix, hence the empty fourth part.
  EXPECT_NE(card.find("\r\nN:张;三;M;;Jr\r\n"), std::string::npos) << card;
  EXPECT_NE(card.find("\r\nORG:Orvan;Mail\r\n"), std::string::npos) << card;
  EXPECT_NE(card.find("\r\nX-CHILDREN:Xiao\\, Da\r\n"), std::string::npos) << card;
  EXPECT_NE(card.find("\r\nBDAY:1980-02-29\r\n"), std::string::npos) << card;
  const auto events = Files(store->Folder(PimKind::kAppointments));
  ASSERT_EQ(events.size(), 1u);
  const std::string event = Read(store->Folder(PimKind::kAppointments) + events[0]);
  // The time carries neither a Z nor a time zone: 09:00 is written as local time.
  EXPECT_NE(event.find("DTSTART:20270305T090000\r\n"), std::string::npos) << event;
  EXPECT_NE(event.find("RRULE:FREQ=YEARLY;BYMONTHDAY=5;BYMONTH=3\r\n"), std::string::npos) << event;
  // The sample's reminder of 10 minutes becomes a negative duration, counted back from the start.
  EXPECT_NE(event.find("TRIGGER:-PT10M"), std::string::npos) << event;
  const auto tasks = Files(store->Folder(PimKind::kTasks));
  ASSERT_EQ(tasks.size(), 1u);
  const std::string todo = Read(store->Folder(PimKind::kTasks) + tasks[0]);
  // The sample's fifth Monday is written as the last one, since many months have just four.
  EXPECT_NE(todo.find("BYDAY=-1MO"), std::string::npos) << todo;
  EXPECT_NE(todo.find("STATUS:COMPLETED"), std::string::npos) << todo;
}

TEST_F(VdirPimStoreTest, FilesOfOtherProgramsAreFoundAtStartAndWhileOpen) {
  {
    // Opened for its folders, which Write cannot create. The store is gone at the end of the
    // block, so the next one meets the card when it starts.
    auto store = OpenStore();
    Write(store->Folder(PimKind::kContacts) + "khard-1.vcf", kForeignCard);
  }
  auto store = OpenStore();
  const auto oids = List(*store, PimKind::kContacts);
  ASSERT_EQ(oids.size(), 1u);
  PimItem item;
  ASSERT_EQ(store->ReadItem(PimKind::kContacts, oids[0], item), S_OK);
  const PimContact& c = std::get<PimContact>(item);
  EXPECT_EQ(c.lastName, "Zhang");
  EXPECT_EQ(c.mobileTelephoneNumber, "138");
  EXPECT_EQ(c.email1Address, "a@x.cn");
  // Taken from FN; the sorting name is not built from the parts of N.
  EXPECT_EQ(c.fileAs, "San Zhang");

  // Added, then removed while the store is open.
  Write(store->Folder(PimKind::kTasks) + "t.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VTODO\r\nUID:t\r\nSUMMARY:Call\r\n"
        "DUE;VALUE=DATE:20270102\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  // The same store sees the new file without being reopened.
  const auto tasks = List(*store, PimKind::kTasks);
  ASSERT_EQ(tasks.size(), 1u);
  // OIDs come from one sequence for all kinds, so the later task has a higher one than the
  // contact.
  EXPECT_GT(tasks[0], oids[0]);
  ASSERT_EQ(store->ReadItem(PimKind::kTasks, tasks[0], item), S_OK);
  EXPECT_EQ(std::get<PimTask>(item).subject, "Call");
  // A due date without a time is read as midnight.
  EXPECT_EQ(std::get<PimTask>(item).dueDate, (PimDateTime{2027, 1, 2, 0, 0, 0}));
  std::filesystem::remove(store->Folder(PimKind::kTasks) + "t.ics");
  EXPECT_TRUE(List(*store, PimKind::kTasks).empty());
  // Reopened, the contact keeps its OID.
  store.reset();
  // The old store is released first, so the equal OIDs must come from the index on disk.
  EXPECT_EQ(List(*OpenStore(), PimKind::kContacts), oids);
}

TEST_F(VdirPimStoreTest, SavingKeepsWhatTheItemDoesNotHold) {
  auto store = OpenStore();
  Write(store->Folder(PimKind::kContacts) + "khard-1.vcf", kForeignCard);
  const auto oids = List(*store, PimKind::kContacts);
  ASSERT_EQ(oids.size(), 1u);
  PimItem item;
  ASSERT_EQ(store->ReadItem(PimKind::kContacts, oids[0], item), S_OK);
  // The one change to the item: 138 becomes 139, and everything else in the card must stay.
  std::get<PimContact>(item).mobileTelephoneNumber = "139";
  ASSERT_EQ(store->SaveItem(oids[0], item), S_OK);
  // Read under the old name, as a save must not move the item to another file.
  const std::string card = Read(store->Folder(PimKind::kContacts) + "khard-1.vcf");
  for (const char* kept :
       {"UID:khard-1\r\n", "TEL;TYPE=VOICE:99\r\n", "PHOTO;ENCODING=b;TYPE=JPEG:QUJD\r\n",
        "item1.X-ABLABEL:custom\r\n", "N:Zhang;San;;Dr.;\r\n", "TEL;TYPE=CELL:139\r\n"}) {
    EXPECT_NE(card.find(kept), std::string::npos) << kept << card;
  }
  // The old number must be gone, not left beside the new one.
  EXPECT_EQ(card.find(":138"), std::string::npos) << card;

  Write(store->Folder(PimKind::kAppointments) + "e.ics",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:e\r\n"
        "DTSTART;TZID=UTC:20270105T120000\r\nDTEND:20270105T130000Z\r\n"
        "RRULE:FREQ=HOURLY\r\nATTENDEE:mailto:b@x.cn\r\nSUMMARY:Old\r\nEND:VEVENT\r\n"
        "END:VCALENDAR\r\n");
  const auto events = List(*store, PimKind::kAppointments);
  ASSERT_EQ(events.size(), 1u);
  ASSERT_EQ(store->ReadItem(PimKind::kAppointments, events[0], item), S_OK);
  // PimRecurrence has no hourly type, so the event reads as happening once. Saving that must still
  // leave the RRULE in the file, or editing the subject would end the series.
  EXPECT_EQ(std::get<PimAppointment>(item).recurrence.type, kRecursOnce);
  std::get<PimAppointment>(item).subject = "New";
  ASSERT_EQ(store->SaveItem(events[0], item), S_OK);
  const std::string event = Read(store->Folder(PimKind::kAppointments) + "e.ics");
  for (const char* kept :
       {"UID:e\r\n", "RRULE:FREQ=HOURLY", "ATTENDEE:mailto:b@x.cn", "SUMMARY:New"}) {
    EXPECT_NE(event.find(kept), std::string::npos) << kept << event;
  }
  // The summary is replaced in place; a second SUMMARY line next to the old one would fail here.
  EXPECT_EQ(event.find("SUMMARY:Old"), std::string::npos) << event;
}

TEST_F(VdirPimStoreTest, APatternRruleCannotSayIsKeptVerbatim) {
  auto store = OpenStore();
  PimAppointment a = test::FullAppointment();
  a.recurrence = PimRecurrence{};
  a.recurrence.type = kRecursMonthly;
  // Day 0 has no form in RRULE, whose BYMONTHDAY runs from 1 to 31 or from -31 to -1. The store
  // writes the pattern's numbers to a property of its own instead.
  a.recurrence.dayOfMonth = 0;
  PimOid oid = 0;
  ASSERT_EQ(store->CreateItem(a, oid), S_OK);
  const auto events = Files(store->Folder(PimKind::kAppointments));
  const std::string event = Read(store->Folder(PimKind::kAppointments) + events[0]);
  EXPECT_NE(event.find("X-ORVANTIDE-RECURRENCE:2;0;0;0;0;1"), std::string::npos) << event;
  // No approximate rule may be written as well, since other programs would show dates the item
  // does not have.
  EXPECT_EQ(event.find("RRULE"), std::string::npos) << event;
  PimItem read;
  ASSERT_EQ(store->ReadItem(PimKind::kAppointments, oid, read), S_OK);
  // Equality includes the recurrence, so reading must restore it from that property.
  EXPECT_TRUE(read == PimItem(a));
}

TEST_F(VdirPimStoreTest, AnIndexThatCannotBeOpenedFailsTheStore) {
  // A directory in the place of the database file makes opening it fail.
  std::filesystem::create_directories(dir_.File("pim.db"));
  VdirPimStore store(dir_.File("pim/"), dir_.File("pim.db"));
  EXPECT_EQ(store.Open(), E_FAIL);
  std::vector<PimOid> oids;
  // After a failed Open a listing reports an error, so the caller does not take it for an empty
  // folder.
  EXPECT_EQ(store.ListItems(PimKind::kContacts, oids), E_FAIL);
}

}  // namespace
}  // namespace orv
