// The application tick: starting and stopping the service by working time,
// pause and mode, the periodic poll, the version check, the old-mail
// clean-up and the power protection.
#include <gtest/gtest.h>

#include <filesystem>

#include "config/SettingsFiles.h"
#include "mailstore/ClientStore.h"
#include "store/PropTags.h"
#include "store/PropValue.h"
#include "tests/unit/app/AppFixture.h"
#include "tests/unit/engine/EngineFixture.h"

namespace orv {
namespace {

using test::Eventually;
using test::Labels;

class SupervisionTest : public test::AppFixture {
 protected:
  int Count(const std::string& label) {
    int count = 0;
    for (const std::string& sent : Sent()) count += sent == label;
    return count;
  }
  void Battery(const std::string& capacity) {
    std::filesystem::create_directories(dir_.File("power/BAT0"));
    ASSERT_TRUE(ReplaceFileAtomically(dir_.File("power/BAT0/type"), "Battery\n"));
    ASSERT_TRUE(ReplaceFileAtomically(dir_.File("power/BAT0/capacity"), capacity + "\n"));
  }
  void PowerProtection(bool on, std::int32_t percent) {
    auto s = app_->GetSettings().Lock();
    s->system.powerLimit = on;
    s->system.powerPercent = percent;
  }
  std::size_t LowBatteryMessages() { return mainWindow_.messages(UM_LOW_BATTERY).size(); }
  // The Inbox of the client's store, with a mail the client stored a month
  // ago, before the first cleaning ("last_sp" 0).
  std::unique_ptr<IMapiFolder> InboxWithOldMail() {
    app_->GetSettings().Lock()->lastCleanupTime = 0;
    std::unique_ptr<IMsgSession> session;
    std::unique_ptr<IMsgStore> store;
    EXPECT_EQ(OpenMessagingSession(*store_, session), S_OK);
    EXPECT_EQ(FindClientStore(*session, store), S_OK);
    std::unique_ptr<IMapiFolder> inbox;
    EXPECT_EQ(OpenStoreFolder(*store, PR_CE_IPM_INBOX_ENTRYID, inbox), S_OK);
    std::unique_ptr<IMessage> old;
    EXPECT_EQ(inbox->CreateMessage(old), S_OK);
    const FileTime monthAgo = clock_->UtcNow() - FileTime{30} * 86400 * kFileTimeTicksPerSecond;
    EXPECT_EQ(old->SetProps({PropValue::Time(PR_MESSAGE_DELIVERY_TIME, monthAgo),
                             PropValue::Time(PROP_STORED_TIME, monthAgo)}),
              S_OK);
    EXPECT_EQ(old->SaveChanges(), S_OK);
    return inbox;
  }
  static std::size_t Rows(IMapiFolder& folder) {
    std::unique_ptr<ITable> table;
    EXPECT_EQ(folder.GetContentsTable(table), S_OK);
    std::vector<PropRow> rows;
    EXPECT_EQ(table->QueryRows(10, rows), S_OK);
    return rows.size();
  }
};

TEST_F(SupervisionTest, PushModeInWorkingTimeStartsAStoppedService) {
  Start();
  LogIn();
  ASSERT_EQ(app_->StopService(false), S_OK);
  EXPECT_TRUE(Has(ServiceState::kStoppedBySchedule));
  EXPECT_FALSE(app_->IsOnline());
  Tick();
  ASSERT_TRUE(service_.AwaitSent(2));
  EXPECT_EQ(Sent(), Labels({"Login", "Login"}));
  EXPECT_TRUE(AwaitState(ServiceState::kWorking));
  EXPECT_FALSE(Has(ServiceState::kStoppedBySchedule));
}

TEST_F(SupervisionTest, NothingStartsBeforeTheFirstLoginOrForAnInactiveAccount) {
  Start();
  Tick();
  EXPECT_TRUE(Sent().empty());  // never logged in since the start
  LogIn();
  ASSERT_EQ(app_->StopService(false), S_OK);
  app_->GetSettings().Lock()->activeStatus = 0;
  Tick();
  EXPECT_EQ(Sent(), Labels({"Login"}));
}

TEST_F(SupervisionTest, APauseByTheUserWhileOnlineStopsAtTheNextTick) {
  Start();
  LogIn();
  ASSERT_EQ(app_->StopService(true), S_OK);
  EXPECT_TRUE(Has(ServiceState::kPausedByUser));
  // A user action while paused logs the engine in again.
  ASSERT_EQ(app_->GetEventReporter().PostEvent(std::make_unique<EventListEmail>()), S_OK);
  ASSERT_TRUE(service_.AwaitSent(3));
  ASSERT_TRUE(AwaitIdle());
  ASSERT_TRUE(app_->IsOnline());
  const int disconnects = service_.disconnects();
  Tick();
  EXPECT_FALSE(app_->IsOnline());
  EXPECT_TRUE(Eventually([&] { return service_.disconnects() == disconnects + 1; }));
  EXPECT_TRUE(Has(ServiceState::kPausedByUser));
  EXPECT_FALSE(Has(ServiceState::kWorking));
  // Paused: the ticks that follow start nothing.
  Tick();
  EXPECT_EQ(Sent(), Labels({"Login", "Login", "ListEmail"}));
}

// Polling every 30 minutes: the poll starts the service once more than 30
// minutes have passed since the last poll start, and the next tick that
// finds the engine idle and logged in stops it again.
TEST_F(SupervisionTest, PollingStartsAfterTheIntervalAndStopsWhenIdle) {
  Start(30);
  LogIn();  // in polling mode the login is followed by a keep-alive
  ASSERT_TRUE(service_.AwaitSent(2));
  ASSERT_TRUE(AwaitIdle());
  Tick();  // 0:30
  EXPECT_FALSE(app_->IsOnline());
  EXPECT_TRUE(Has(ServiceState::kStoppedBySchedule));
  Ticks(60);  // up to 30:30: 30 whole minutes, not more
  EXPECT_EQ(Sent(), Labels({"Login", "Noop"}));
  Tick();  // 31:00
  ASSERT_TRUE(service_.AwaitSent(4));
  EXPECT_EQ(Sent(), Labels({"Login", "Noop", "Login", "Noop"}));
  ASSERT_TRUE(AwaitIdle());
  Tick();
  EXPECT_FALSE(app_->IsOnline());
  EXPECT_TRUE(Has(ServiceState::kStoppedBySchedule));
}

TEST_F(SupervisionTest, OutsideWorkingTimeTheBitIsSetAndTheServiceStops) {
  Start();
  LogIn();
  {
    auto s = app_->GetSettings().Lock();
    s->sync.allDay = 0;
    s->sync.startTime = 540;
    s->sync.endTime = 1080;
  }
  Tick();  // 00:00:30 UTC, bias 0
  EXPECT_TRUE(Has(ServiceState::kOutsideWorkingTime));
  EXPECT_FALSE(app_->IsOnline());
  EXPECT_FALSE(Has(ServiceState::kPausedByUser));  // outside working time no pause bit
  // Started by the user outside working time, it keeps running.
  ASSERT_EQ(app_->StartService(), S_OK);
  EXPECT_TRUE(Has(ServiceState::kStartedOutsideWorkingTime));
  ASSERT_TRUE(service_.AwaitSent(2));
  ASSERT_TRUE(AwaitIdle());
  Tick();
  EXPECT_TRUE(app_->IsOnline());
  app_->GetSettings().Lock()->sync.allDay = 1;
  Tick();
  EXPECT_FALSE(Has(ServiceState::kOutsideWorkingTime));
}

TEST_F(SupervisionTest, StopIsRefusedWithoutAChangeWhileAnEventRuns) {
  Start();
  service_.Script({test::Hold()});
  ASSERT_EQ(app_->StartService(), S_OK);
  ASSERT_TRUE(service_.AwaitSent(1));
  const std::uint32_t before = app_->GetServiceState();
  EXPECT_EQ(app_->StopService(true), E_FAIL);
  EXPECT_EQ(app_->GetServiceState(), before);
  service_.AnswerHeld(S_OK);
  ASSERT_TRUE(AwaitState(ServiceState::kWorking));
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(app_->StopService(true), S_OK);
  EXPECT_FALSE(Has(ServiceState::kWorking));
  EXPECT_TRUE(Has(ServiceState::kPausedByUser));
}

TEST_F(SupervisionTest, TheVersionCheckRunsAboutEveryTwoDaysWhileLoggedIn) {
  Start();
  app_->GetSettings().Lock()->lastProfileTime = 0;
  Tick();
  EXPECT_TRUE(Sent().empty());  // not logged in in this run
  LogIn();
  Tick();
  ASSERT_TRUE(service_.AwaitSent(2));
  ASSERT_TRUE(AwaitIdle());
  EXPECT_EQ(app_->GetSettings().Lock()->lastProfileTime, clock_->UtcNow());
  const FileTime checked = clock_->UtcNow();
  Tick();
  EXPECT_EQ(Count("Profile"), 1);
  // 403 units of the high word (about 48 hours) later it is due again.
  clock_->SetUtc(checked + (FileTime{403} << 32));
  Tick();
  ASSERT_TRUE(service_.AwaitSent(3));
  EXPECT_EQ(Count("Profile"), 2);
  SettingsData saved;
  ASSERT_TRUE(LoadLocal(dir_.path(), saved));
  EXPECT_EQ(saved.lastProfileTime, clock_->UtcNow());
}

TEST_F(SupervisionTest, TheTickCleansOldMail) {
  Start();
  const std::unique_ptr<IMapiFolder> inbox = InboxWithOldMail();
  Tick();
  EXPECT_EQ(Rows(*inbox), 0u);
  EXPECT_EQ(app_->GetSettings().Lock()->lastCleanupTime, clock_->UtcNow());
}

TEST_F(SupervisionTest, CleaningSwitchedOffInSiteXmlKeepsOldMail) {
  ASSERT_TRUE(
      ReplaceFileAtomically(dir_.File("site.xml"), "<site><clean_old_mail value=\"0\"/></site>"));
  Start();
  const std::unique_ptr<IMapiFolder> inbox = InboxWithOldMail();
  Tick();
  EXPECT_EQ(Rows(*inbox), 1u);
  EXPECT_EQ(app_->GetSettings().Lock()->lastCleanupTime, 0u);
}

TEST_F(SupervisionTest, ALowBatteryIsToldToTheMainWindowEveryTick) {
  Start();
  Battery("19");
  PowerProtection(true, 20);
  Tick();
  Tick();
  EXPECT_TRUE(Eventually([&] { return LowBatteryMessages() == 2; }));
  Battery("21");
  Tick();
  PowerProtection(false, 20);
  Battery("5");
  Tick();
  FlushMainWindow();
  EXPECT_EQ(LowBatteryMessages(), 2u);
  EXPECT_EQ(mainWindow_.messages(UM_LOW_BATTERY)[0].wParam, 0);
  EXPECT_EQ(mainWindow_.messages(UM_LOW_BATTERY)[0].lParam, 0);
}

}  // namespace
}  // namespace orv
