// The PIM family against the client's own operations, with the client's
// items in a real vdir tree that khard, khal and todoman write and read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "FamilyFixture.h"
#include "events/Events.h"
#include "pim/VdirPimStore.h"
#include "protocol/pim/ContactText.h"
#include "service/cli/Cli.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/unit/pim/RunTool.h"

namespace orv::service::test {
namespace {

using orv::test::RunTool;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class PimFamilyTest : public FamilyFixture {
 protected:
  void SetUp() override {
    FamilyFixture::SetUp();
    items_ = std::make_unique<VdirPimStore>(dir_.File("pim/"), dir_.File("pim.db"));
    ASSERT_EQ(items_->Open(), S_OK);
    pimStore_ = items_.get();
    std::ofstream(dir_.File("khard.conf"))
        << "[addressbooks]\n[[book]]\npath = " << items_->Folder(PimKind::kContacts)
        << "\n[general]\ndefault_action = list\n";
    std::ofstream(dir_.File("khal.conf"))
        << "[calendars]\n[[calendar]]\npath = " << items_->Folder(PimKind::kAppointments)
        << "\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
           "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
           "default_timezone = UTC\nlocal_timezone = UTC\n";
    std::ofstream(dir_.File("todoman.py"))
        << "path = \"" << items_->Folder(PimKind::kTasks)
        << "\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n";
  }
  std::string Tool(const std::string& command) {
    return RunTool("HOME=" + dir_.path() + " TZ=UTC " + command);
  }
  std::string Khard(const std::string& args) {
    return Tool("khard -c " + dir_.File("khard.conf") + " " + args);
  }
  std::string Khal(const std::string& args) {
    return Tool("khal -c " + dir_.File("khal.conf") + " " + args);
  }
  std::string Todoman(const std::string& args) {
    return Tool("todoman --config " + dir_.File("todoman.py") + " " + args);
  }
  std::vector<PimItemRow> ServiceItems(int kind) {
    std::vector<PimItemRow> rows;
    EXPECT_EQ(store().pimItems().List(kUser, kind, rows), S_OK);
    return rows;
  }
  // Changes the service's copy of its only item of `kind`.
  void ChangeOnTheService(int kind, const std::string& from, const std::string& to) {
    auto rows = ServiceItems(kind);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_NE(rows[0].text.find(from), std::string::npos) << rows[0].text;
    rows[0].text = Replaced(rows[0].text, from, to);
    ASSERT_EQ(store().pimItems().Replace(kUser, kind, rows[0]), S_OK);
  }
  // An upload followed by the download it posts, as the screen's "both
  // ways" runs them.
  void SyncBothWays(int kind, int rule) {
    EventUpdatePim update(kind, rule, true);
    ASSERT_EQ(Run(update), S_OK);
    ASSERT_EQ(reporter_.posted.size(), 1u);
    std::unique_ptr<IEvent> fetch = std::move(reporter_.posted[0]);
    reporter_.posted.clear();
    ASSERT_EQ(Run(*fetch), S_OK);
  }
  std::vector<PimContact> Contacts() {
    std::vector<PimOid> oids;
    EXPECT_EQ(items_->ListItems(PimKind::kContacts, oids), S_OK);
    std::vector<PimContact> contacts;
    for (const PimOid oid : oids) {
      PimItem item;
      EXPECT_EQ(items_->ReadItem(PimKind::kContacts, oid, item), S_OK);
      contacts.push_back(std::get<PimContact>(item));
    }
    return contacts;
  }

  struct CommandRun {
    int exitCode = 0;
    std::string out;
    std::string err;
  };
  // The command line against the running service's data directory.
  CommandRun RunCommand(std::vector<std::string> args) {
    args.push_back("--data");
    args.push_back(dir_.path() + "data");
    std::istringstream in;
    std::ostringstream out, err;
    Console console{in, out, err, false};
    CommandRun run;
    run.exitCode = RunCommandLine(args, console);
    run.out = out.str();
    run.err = err.str();
    return run;
  }

  std::unique_ptr<VdirPimStore> items_;
};

TEST_F(PimFamilyTest, AContactWrittenWithKhardGoesToTheServiceAndItsChangeComesBack) {
  std::ofstream(dir_.File("new.yaml")) << "First name : San\nLast name : Zhang\nPhone :\n"
                                          "    cell : 13800138000\nEmail :\n    home : s@x.cn\n";
  Khard("new -a book -i " + dir_.File("new.yaml"));
  EventUpdatePim upload(0, 0, false);
  ASSERT_EQ(Run(upload), S_OK);
  auto rows = ServiceItems(0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].text.find("TEL;HOME;CELL:13800138000\r\n"), std::string::npos) << rows[0].text;
  EXPECT_NE(rows[0].text.find("EMAIL;HOME:s@x.cn\r\n"), std::string::npos) << rows[0].text;
  EXPECT_NE(rows[0].text.find("N:Zhang;San;\r\n"), std::string::npos) << rows[0].text;

  ChangeOnTheService(0, "13800138000", "13900139000");
  EventFetchPim download(0, 0);
  ASSERT_EQ(Run(download), S_OK);
  const std::string phones = Khard("phone --parsable");
  EXPECT_NE(phones.find("13900139000"), std::string::npos) << phones;
  EXPECT_EQ(phones.find("13800138000"), std::string::npos) << phones;
  // Nothing changed since: the next upload sends nothing new.
  EventUpdatePim again(0, 0, false);
  ASSERT_EQ(Run(again), S_OK);
  EXPECT_EQ(ServiceItems(0).size(), 1u);
  EXPECT_EQ(ServiceItems(0)[0].version, 2);
}

TEST_F(PimFamilyTest, AnAppointmentWrittenWithKhalMakesTheRoundTrip) {
  Khal("new -a calendar 2027-03-05 09:00 10:30 Meeting");
  EventUpdatePim upload(1, 1, false);
  ASSERT_EQ(Run(upload), S_OK);
  auto rows = ServiceItems(1);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].text.find("SUMMARY:Meeting\r\n"), std::string::npos) << rows[0].text;
  EXPECT_NE(rows[0].text.find("DTSTART:20270305T090000\r\n"), std::string::npos) << rows[0].text;
  ChangeOnTheService(1, "SUMMARY:Meeting", "SUMMARY:Board meeting");
  EventFetchPim download(1, 1);
  ASSERT_EQ(Run(download), S_OK);
  const std::string events = Khal("list 2027-03-05 2027-03-06");
  EXPECT_NE(events.find("09:00-10:30 Board meeting"), std::string::npos) << events;
}

TEST_F(PimFamilyTest, ATaskWrittenWithTodomanMakesTheRoundTrip) {
  Todoman("new -l tasks --due 2027-01-31 Pay rent");
  EventUpdatePim upload(2, 0, false);
  ASSERT_EQ(Run(upload), S_OK);
  auto rows = ServiceItems(2);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].text.find("SUMMARY:Pay rent\r\n"), std::string::npos) << rows[0].text;
  ChangeOnTheService(2, "STATUS:NOT COMPLETED", "STATUS:COMPLETED");
  EventFetchPim download(2, 0);
  ASSERT_EQ(Run(download), S_OK);
  const std::string tasks = Todoman("--porcelain list --status ANY");
  EXPECT_NE(tasks.find("\"summary\": \"Pay rent\""), std::string::npos) << tasks;
  EXPECT_NE(tasks.find("\"completed\": true"), std::string::npos) << tasks;
}

// One contact, synchronised, then changed on both sides before the next
// sync in both directions.
struct ConflictCase {
  const char* name;
  int rule;
  std::vector<std::string> client;   // the numbers the client ends with
  std::vector<std::string> service;  // those the service ends with
};

class PimConflictTest : public PimFamilyTest, public testing::WithParamInterface<ConflictCase> {};

TEST_P(PimConflictTest, TheRuleDecidesWhichChangeStands) {
  const ConflictCase& c = GetParam();
  PimContact contact;
  contact.lastName = "Li";
  contact.mobileTelephoneNumber = "100";
  PimOid oid = 0;
  ASSERT_EQ(items_->CreateItem(contact, oid), S_OK);
  SyncBothWays(0, c.rule);
  ASSERT_EQ(ServiceItems(0).size(), 1u);

  contact.mobileTelephoneNumber = "111";  // on the handset
  ASSERT_EQ(items_->SaveItem(oid, contact), S_OK);
  ChangeOnTheService(0, "CELL:100", "CELL:222");
  SyncBothWays(0, c.rule);

  std::vector<std::string> client;
  for (const PimContact& held : Contacts()) client.push_back(held.mobileTelephoneNumber);
  std::sort(client.begin(), client.end());
  EXPECT_EQ(client, c.client);
  std::vector<std::string> service;
  for (const PimItemRow& row : ServiceItems(0)) {
    PimContact held;
    ASSERT_TRUE(CardTextToContact(row.text, held));
    service.push_back(held.mobileTelephoneNumber);
  }
  std::sort(service.begin(), service.end());
  EXPECT_EQ(service, c.service);
  // Settled: another sync changes nothing.
  SyncBothWays(0, c.rule);
  EXPECT_EQ(Contacts().size(), c.client.size());
  EXPECT_EQ(ServiceItems(0).size(), c.service.size());
}

INSTANTIATE_TEST_SUITE_P(Rules, PimConflictTest,
                         testing::Values(ConflictCase{"ServerWins", 0, {"222"}, {"222"}},
                                         ConflictCase{"ClientWins", 1, {"111"}, {"111"}},
                                         ConflictCase{
                                             "BothKept", 2, {"111", "222"}, {"111", "222"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// vdirsyncer carries the tree a download filled to a CardDAV server: a
// local Radicale (auth none, storage in the test's directory).
TEST_F(PimFamilyTest, AfterADownloadVdirsyncerSyncsTheTreeWithRadicale) {
  std::ofstream(dir_.File("in.vcf")) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zhao Liu\r\n"
                                        "N:Zhao;Liu;;;\r\nTEL;TYPE=CELL:555\r\nEND:VCARD\r\n";
  ASSERT_EQ(RunCommand({"pim", "import", kUser, "contacts", dir_.File("in.vcf")}).exitCode, 0);
  EventFetchPim download(0, 0);
  ASSERT_EQ(Run(download), S_OK);

  const int port = orv::test::UnusedLoopbackPort();
  const std::string address = "127.0.0.1:" + std::to_string(port);
  std::ofstream(dir_.File("radicale.conf"))
      << "[server]\nhosts = " << address << "\n[auth]\ntype = none\n[storage]\n"
      << "filesystem_folder = " << dir_.File("radicale") << "\n";
  const std::string pid =
      RunTool("/usr/bin/python3 -m radicale --config " + dir_.File("radicale.conf") + " > " +
              dir_.File("radicale.log") + " 2>&1 & echo $!");
  const std::string book = "http://" + address + "/u/contacts/";
  // The address book is made once the server answers.
  const bool made = orv::test::Eventually([&] {
    return RunTool("curl -s -o /dev/null -w '%{http_code}' -X MKCOL -u u:p " + book +
                   " -H 'Content-Type: application/xml' --data '<?xml version=\"1.0\"?>"
                   "<D:mkcol xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set>"
                   "<D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>"
                   "</D:prop></D:set></D:mkcol>'") == "201";
  });
  std::ofstream(dir_.File("vdirsyncer.conf"))
      << "[general]\nstatus_path = \"" << dir_.File("status/") << "\"\n"
      << "[pair contacts]\na = \"local\"\nb = \"remote\"\ncollections = null\n"
      << "[storage local]\ntype = \"filesystem\"\npath = \"" << items_->Folder(PimKind::kContacts)
      << "\"\nfileext = \".vcf\"\n"
      << "[storage remote]\ntype = \"carddav\"\nurl = \"" << book
      << "\"\nusername = \"u\"\npassword = \"p\"\n";
  const std::string vdirsyncer = "vdirsyncer -c " + dir_.File("vdirsyncer.conf");
  std::string synced;
  if (made) {
    synced = Tool(vdirsyncer + " discover");
    synced += Tool(vdirsyncer + " sync");
  }
  const std::string held =
      RunTool("cat " + dir_.File("radicale/collection-root/u/contacts/") + "*.vcf");
  RunTool("kill " + pid);
  ASSERT_TRUE(made) << RunTool("cat " + dir_.File("radicale.log"));
  EXPECT_NE(held.find("N:Zhao;Liu;"), std::string::npos) << synced << held;
  EXPECT_NE(held.find("TEL;TYPE=CELL:555"), std::string::npos) << synced << held;
}

TEST_F(PimFamilyTest, TheCommandLineImportsListsAndExportsFiles) {
  std::ofstream(dir_.File("in.vcf")) << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Wang Wu\r\n"
                                        "N:Wang;Wu;;;\r\nTEL;TYPE=WORK,VOICE:8888\r\nEND:VCARD\r\n";
  auto imported = RunCommand({"pim", "import", kUser, "contacts", dir_.File("in.vcf")});
  EXPECT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_NE(imported.out.find("added for alice"), std::string::npos) << imported.out;
  auto rows = ServiceItems(0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].text.find("TEL;WORK:8888\r\n"), std::string::npos) << rows[0].text;
  auto listed = RunCommand({"pim", "list", kUser, "contacts"});
  EXPECT_NE(listed.out.find(std::to_string(rows[0].sid) + " version 1 "), std::string::npos)
      << listed.out;
  auto exported = RunCommand({"pim", "export", kUser, "contacts", dir_.File("out")});
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  std::ifstream file(dir_.File("out/" + std::to_string(rows[0].sid) + ".vcf"));
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("TEL;TYPE=WORK,VOICE:8888\r\n"), std::string::npos) << text.str();
  auto wrong = RunCommand({"pim", "list", kUser, "notes"});
  EXPECT_NE(wrong.exitCode, 0);
}

}  // namespace
}  // namespace orv::service::test
