// Sync settings, sender filters and error reports against the service,
// driven by the client's operations.
#include <gtest/gtest.h>

#include "FamilyFixture.h"
#include "events/Events.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "service/base/ServiceCodes.h"
#include "service/families/ReportFamily.h"

namespace orv::service::test {
namespace {

// Runs the client's own events against the service and compares the two sides: the client's state,
// read through client_.Lock(), and the service's store. Some tests put values in the store and
// fetch them, others upload and then look at what was stored. A refused event must leave the
// values as they were on both sides. Pending() and Faults() show the side effects: the keywords
// waiting for the user, and the fault lines in the log.
class SettingsFamilyTest : public FamilyFixture {
 protected:
  // Reads the store directly, so a check on it does not depend on what the client believes after
  // its own upload.
  SyncSettings Stored() {
    SyncSettings settings;
    EXPECT_EQ(store().syncSettings().Get(kUser, settings), S_OK);
    return settings;
  }

  std::vector<std::string> HeldFilters() {
    std::vector<std::string> filters;
    for (const SenderFilter& f : client_.Lock()->filters) {
      filters.push_back(f.identity + ":" + std::to_string(f.type) + ":" + f.address);
    }
    return filters;
  }

  Result AddFilter(const std::string& address, std::int32_t type) {
    // The identity stays empty because the service assigns it. The type goes out as given, so a
    // test can send one that is refused.
    EventCreateFilter event(SenderFilter{"", type, address});
    return Run(event);
  }
};

TEST_F(SettingsFamilyTest, TheServicesSettingsReachTheClient) {
  SyncSettings settings;
  settings.allday = 0;
  settings.starttime = 480;
  settings.weekday = 62;
  settings.accountlimit = 5;
  settings.download = 3;
  ASSERT_EQ(store().syncSettings().Put(kUser, settings), S_OK);
  client_.Lock()->sync.cleanTime = 5;
  EventFetchSyncConfig event;
  ASSERT_EQ(Run(event), S_OK);
  const SyncConfig held = client_.Lock()->sync;
  EXPECT_EQ(held.allDay, 0);
  EXPECT_EQ(held.startTime, 480);
  EXPECT_EQ(held.endTime, 1080);
  EXPECT_EQ(held.workingDays, 62);
  EXPECT_EQ(held.accountLimit, 5);
  EXPECT_EQ(held.download, 3);
  EXPECT_FALSE(held.userVerified) << "alice_01 has not verified herself";
  EXPECT_EQ(held.cleanTime, 5) << "local values stay";
}

TEST_F(SettingsFamilyTest, AnUploadChangesWhatTheUserMayChooseOnly) {
  SyncConfig edited = client_.Lock()->sync;
  edited.startTime = 600;
  edited.endTime = 1320;
  edited.filterType = 2;
  edited.validTime = 4;
  edited.accountLimit = 50;    // the service's to grant
  edited.userVerified = true;  // the service's to know
  EventUpdateSyncConfig event(edited);
  ASSERT_EQ(Run(event), S_OK);
  const SyncSettings stored = Stored();
  EXPECT_EQ(stored.starttime, 600);
  EXPECT_EQ(stored.endtime, 1320);
  EXPECT_EQ(stored.filtertype, 2);
  EXPECT_EQ(stored.validtime, 4);
  // The uploaded 50 is dropped and the earlier 2 stays, while the same upload's other fields are
  // stored: unchangeable values are ignored, not refused.
  EXPECT_EQ(stored.accountlimit, 2);
  EXPECT_EQ(Pending(), (std::vector<std::string>{"CONFIGURATION"}));
  // The fetch brings the client in line with the store, whatever it kept of its own edit.
  EventFetchSyncConfig fetch;
  ASSERT_EQ(Run(fetch), S_OK);
  EXPECT_EQ(client_.Lock()->sync.accountLimit, 2);
  EXPECT_FALSE(client_.Lock()->sync.userVerified);
}

TEST_F(SettingsFamilyTest, AVerificationReachesTheClientsSyncSettings) {
  const SystemTime now = SystemTimeFromFileTime(Clock().UtcNow());
  char ticket[64];
  std::snprintf(ticket, sizeof(ticket), "%04d%02d%02d%02d%02d%02d4711", now.year, now.month,
                now.day, now.hour, now.minute, now.second);
  EventVerifyUser verify(ticket);
  ASSERT_EQ(Run(verify), S_OK);
  EXPECT_EQ(Pending(), (std::vector<std::string>{"CONFIGURATION"}));
  // Cleared by hand, so that only the fetch can make it true again.
  client_.Lock()->sync.userVerified = false;
  EventFetchSyncConfig fetch;
  ASSERT_EQ(Run(fetch), S_OK);
  EXPECT_TRUE(client_.Lock()->sync.userVerified);
}

// The refusal covers the whole upload: nothing is stored and no notice is left for the user. It is
// an ordinary bad value, so it makes no fault line.
TEST_F(SettingsFamilyTest, AnUploadOutOfRangeIsRefusedAndKeepsEverything) {
  SyncConfig edited = client_.Lock()->sync;
  edited.startTime = 1440;
  EventUpdateSyncConfig event(edited);
  EXPECT_EQ(Run(event), kErrorBadRequest);
  EXPECT_EQ(Stored().starttime, 540);
  EXPECT_EQ(client_.Lock()->sync.startTime, 540) << "the client keeps its values too";
  EXPECT_TRUE(Pending().empty());
  EXPECT_TRUE(Faults().empty());
}

TEST_F(SettingsFamilyTest, FiltersTakeTheServicesIdentities) {
  ASSERT_EQ(AddFilter("spam@x.cn", 1), S_OK);
  ASSERT_EQ(AddFilter("boss@x.cn", 2), S_OK);
  const std::vector<std::string> held = HeldFilters();
  // Must stop the test on failure, since entries 0 and 1 are used below.
  ASSERT_EQ(held.size(), 2u);
  EventFetchFilter fetch;
  ASSERT_EQ(Run(fetch), S_OK);
  // The client takes the identities from the creation answers; the fetch replaces its list with
  // the stored one, so equality shows that both agree.
  EXPECT_EQ(HeldFilters(), held) << "the identities the creations answered are the stored ones";
  // Two creations leave a single pending keyword.
  EXPECT_EQ(Pending(), (std::vector<std::string>{"FILTER"}));

  SenderFilter changed = client_.Lock()->filters[0];
  changed.address = "spam@y.cn";
  EventUpdateFilter update(changed);
  ASSERT_EQ(Run(update), S_OK);
  EventDeleteFilter remove(client_.Lock()->filters[1].identity);
  ASSERT_EQ(Run(remove), S_OK);
  std::vector<SenderFilterEntry> stored;
  ASSERT_EQ(store().filters().List(kUser, stored), S_OK);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].address, "spam@y.cn");
}

TEST_F(SettingsFamilyTest, AnAddressStandsOnceInBothListsWhateverItsCase) {
  ASSERT_EQ(AddFilter("Spam@X.cn", 1), S_OK);
  ASSERT_EQ(AddFilter("other@x.cn", 1), S_OK);
  EXPECT_EQ(AddFilter("spam@x.CN", 2), E_ENTRY_EXISTS);
  SenderFilter clash = client_.Lock()->filters[1];
  clash.address = "SPAM@x.cn";
  EventUpdateFilter update(clash);
  EXPECT_EQ(Run(update), E_ENTRY_EXISTS);
  // The client must not apply a change before the service has accepted it.
  EXPECT_EQ(client_.Lock()->filters[1].address, "other@x.cn");
  EXPECT_EQ(AddFilter("no type@x.cn", 1), kErrorBadRequest);
  EXPECT_EQ(AddFilter("x@x.cn", 3), kErrorBadRequest);
  EventDeleteFilter unknown("404");
  EXPECT_EQ(Run(unknown), kErrorNoSuchEntry);
  EXPECT_EQ(HeldFilters().size(), 2u);
}

TEST_F(SettingsFamilyTest, AnErrorReportIsKeptWhole) {
  std::string log;
  // Many lines with multi-byte characters and CR LF endings, so cutting, re-encoding or changed
  // line ends would show in the final comparison.
  for (int i = 0; i < 300; ++i) log += "ERR: 10:00:00: 第" + std::to_string(i) + "行\r\n";
  // The file must exist before the event runs, because the client reads the log from it.
  ASSERT_TRUE(ReplaceFileAtomically(dir_.File("log.txt"), log));
  EventErrorReport event("收不到信", 0);
  ASSERT_EQ(Run(event), S_OK);
  std::vector<ErrorReport> reports;
  ASSERT_EQ(store().reports().List(reports), S_OK);
  ASSERT_EQ(reports.size(), 1u);
  ErrorReport report;
  ASSERT_EQ(store().reports().Find(reports[0].id, report), S_OK);
  EXPECT_EQ(report.user, kUser);
  EXPECT_EQ(report.describe, "收不到信");
  EXPECT_EQ(report.filename, dir_.File("log.txt"));
  EXPECT_EQ(report.log, log);
}

TEST_F(SettingsFamilyTest, AnErrorReportOverTheLimitIsRefusedNotCut) {
  // One byte over the limit, the smallest size that must be refused. The store then has to be
  // empty, not hold a shortened log.
  ASSERT_TRUE(
      ReplaceFileAtomically(dir_.File("log.txt"), std::string(kMaxReportLogBytes + 1, 'x')));
  EventErrorReport event("", 0);
  EXPECT_EQ(Run(event), kErrorOverLimit);
  std::vector<ErrorReport> reports;
  ASSERT_EQ(store().reports().List(reports), S_OK);
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(Faults().empty());
}

TEST_F(SettingsFamilyTest, ReportsBeyondTheUsersDailyQuotaAreRefused) {
  ServiceOptions options = Options();
  options.maxReportsPerDay = 2;
  Start(options);
  ASSERT_TRUE(ReplaceFileAtomically(dir_.File("log.txt"), "ERR: 10:00:00: x\r\n"));
  for (int i = 0; i < 2; ++i) {
    EventErrorReport event("", 0);
    EXPECT_EQ(Run(event), S_OK);
  }
  EventErrorReport over("", 0);
  EXPECT_EQ(Run(over), kErrorOverLimit);
  std::vector<ErrorReport> reports;
  ASSERT_EQ(store().reports().List(reports), S_OK);
  EXPECT_EQ(reports.size(), 2u);
  EXPECT_NE(Log().find("error reports are at the user's quota of 2 reports"), std::string::npos)
      << Log();
  EXPECT_TRUE(Faults().empty());
}

TEST_F(SettingsFamilyTest, AReportWhosePartDoesNotMatchIsAFault) {
  ASSERT_TRUE(ReplaceFileAtomically(dir_.File("log.txt"), "abc"));
  Request request;
  LogicFactory factory(reporter_, client_, nullptr, dir_.path());
  EventErrorReport event("", 0);
  // Building the request without running the event leaves room to alter it before it is posted.
  ASSERT_EQ(factory.CreateLogic(event)->BuildRequest(request), S_OK);
  request.document.FirstChildElement("mxml")
      ->FirstChildElement("request")
      ->FirstChildElement("type")
      ->FirstChildElement("errorreport")
      ->SetAttribute("length", 4);
  Exchange exchange;
  Post(HttpPort(), request, session_, exchange);
  ASSERT_TRUE(exchange.parsed);
  EXPECT_EQ(exchange.response.result, kErrorBadRequest);
  // Unlike a report over the limit, a length that contradicts its part breaks the protocol and is
  // logged as a fault.
  EXPECT_EQ(Faults().size(), 1u);
}

}  // namespace
}  // namespace orv::service::test
