// khard, khal and todoman (Debian packages, run with /usr/bin/python3)
// read the tree the store writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "pim/VdirPimStore.h"
#include "tests/support/TempDir.h"
#include "tests/unit/pim/PimSamples.h"
#include "tests/unit/pim/RunTool.h"

namespace orv {
namespace {

using test::RunTool;

TEST(LinuxToolsTest, KhardKhalAndTodomanReadWhatTheStoreWrites) {
  test::TempDir dir;
  VdirPimStore store(dir.File("pim/"), dir.File("pim.db"));
  ASSERT_EQ(store.Open(), S_OK);
  // One variable takes all three OIDs in turn; the tools find the items by folder, so the numbers
  // are not needed.
  PimOid oid = 0;
  ASSERT_EQ(store.CreateItem(test::FullContact(), oid), S_OK);
  ASSERT_EQ(store.CreateItem(test::FullAppointment(), oid), S_OK);
  ASSERT_EQ(store.CreateItem(test::FullTask(), oid), S_OK);

  // The stream is a temporary, closed at the end of the statement, so the whole file is on disk
  // before the tool starts.
  std::ofstream(dir.File("khard.conf"))
      << "[addressbooks]\n[[book]]\npath = " << store.Folder(PimKind::kContacts)
      << "\n[general]\ndefault_action = list\n";
  // HOME points into the test's directory, so that the tools do not pick up the settings and data
  // of the user running the test.
  const std::string khard = "HOME=" + dir.path() + " khard -c " + dir.File("khard.conf");
  const std::string contacts = RunTool(khard + " email --parsable");
  // The name is the sample's first, middle and last name in that order, and the address is
  // email3Address.
  EXPECT_NE(contacts.find("c@x.cn\t三 M 张\tINTERNET, HOME"), std::string::npos) << contacts;
  const std::string phones = RunTool(khard + " phone --parsable");
  EXPECT_NE(phones.find("138\t三 M 张\tCELL"), std::string::npos) << phones;
  // The sample's homeFaxNumber is 7; both of its types must survive for khard to show HOME and
  // FAX.
  EXPECT_NE(phones.find("7\t三 M 张\tHOME, FAX"), std::string::npos) << phones;

  std::ofstream(dir.File("khal.conf"))
      << "[calendars]\n[[cal]]\npath = " << store.Folder(PimKind::kAppointments)
      << "\n[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
         "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n";
  // The yearly meeting recurs in the next year.
  const std::string events = RunTool("HOME=" + dir.path() + " khal -c " + dir.File("khal.conf") +
                                     " list 2028-03-05 2028-03-06");
  // The sample runs from 09:00 to 10:30 on 2027-03-05, so a hit in 2028 has to come from the
  // recurrence rule.
  EXPECT_NE(events.find("09:00-10:30 Meeting"), std::string::npos) << events;

  std::ofstream(dir.File("todoman.py")) << "path = \"" << store.Folder(PimKind::kTasks)
                                        << "\"\ndate_format = \"%Y-%m-%d\"\n"
                                           "time_format = \"%H:%M\"\n";
  const std::string tasks = RunTool("HOME=" + dir.path() + " todoman --config " +
                                    dir.File("todoman.py") + " --porcelain list --status ANY");
  EXPECT_NE(tasks.find("\"summary\": \"Pay\""), std::string::npos) << tasks;
  EXPECT_NE(tasks.find("\"completed\": true"), std::string::npos) << tasks;
}

}  // namespace
}  // namespace orv
