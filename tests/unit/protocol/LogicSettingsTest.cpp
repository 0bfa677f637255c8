// The sync-settings, filter and error-report operations' handling of
// answers and failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "config/SettingsFiles.h"
#include "protocol/SettingsLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

class LogicSettingsTest : public test::LogicTest {
 protected:
  // The logic type is named by the caller and the event type deduced from the argument. Each call
  // builds a new logic, so one event can be answered several times in a test; the default answer
  // is a response with no content.
  template <class Logic, class Event>
  Result Handle(Event& event, Result code, const std::string& xml = "<mxml><response/></mxml>") {
    Logic logic(event, Context());
    return logic.HandleResponse(*MakeResponse(code, xml.c_str()));
  }

  SyncConfig Sync() { return settings_.Lock()->sync; }

  // The record as config.xml and filter.xml hold it, read back afresh.
  std::unique_ptr<SettingsData> Saved() {
    auto saved = std::make_unique<SettingsData>();
    // A file not written leaves the defaults, which the tests then compare.
    (void)LoadConfig(dir_.path(), *saved);
    (void)LoadFilter(dir_.path(), *saved);
    return saved;
  }

  std::vector<std::string> Filters() {
    std::vector<std::string> filters;
    for (const SenderFilter& f : settings_.Lock()->filters) {
      filters.push_back(f.identity + ":" + std::to_string(f.type) + ":" + f.address);
    }
    return filters;
  }
};

TEST_F(LogicSettingsTest, SyncDownloadTakesWhatIsSentAndKeepsTheLocalValues) {
  {
    // These three are not part of the service's answer. They get distinctive values first, so that
    // a download that reset the whole record instead of merging into it would show.
    auto locked = settings_.Lock();
    locked->sync.cleanTime = 5;
    locked->sync.saveSent = false;
    locked->sync.bodyMaximum = 777;
  }
  EventFetchSyncConfig event(screen_.handle());
  EXPECT_EQ(Handle<LogicFetchSyncConfig>(
                event, S_OK,
                "<mxml><response><configuration allday=\"0\" weekday=\"62\" starttime=\"480\" "
                "endtime=\"1200\" pushtype=\"3\" filtertype=\"1\" validtime=\"4\" "
                "accountlimit=\"6\" userverified=\"0\" download=\"3\" spacing=\"9\"/>"
                "</response></mxml>"),
            S_OK);
  const SyncConfig sync = Sync();
  EXPECT_EQ(sync.allDay, 0);
  EXPECT_EQ(sync.workingDays, 62);
  EXPECT_EQ(sync.startTime, 480);
  EXPECT_EQ(sync.endTime, 1200);
  EXPECT_EQ(sync.pushType, 3);
  EXPECT_EQ(sync.filterType, 1);
  EXPECT_EQ(sync.validTime, 4);
  EXPECT_EQ(sync.accountLimit, 6);
  EXPECT_FALSE(sync.userVerified);
  EXPECT_EQ(sync.download, 3);
  EXPECT_EQ(sync.spacing, 9);
  EXPECT_EQ(sync.cleanTime, 5);
  EXPECT_FALSE(sync.saveSent);
  EXPECT_EQ(sync.bodyMaximum, 777);
  // One value read back from disk shows that the merged record was saved, not just changed in
  // memory.
  EXPECT_EQ(Saved()->sync.startTime, 480);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"下载配置信息成功"}));
}

TEST_F(LogicSettingsTest, AccountLimitZeroIsStoredAsTwo) {
  // The rule applies to the value left after merging, not just to the one sent. An explicit 0 over
  // 5 becomes 2, a missing attribute keeps 5, and a stored 0 becomes 2 even when the answer has no
  // configuration element at all.
  const struct {
    const char* configuration;
    std::int32_t stored;
    std::int32_t expected;
  } cases[] = {
      {"<configuration accountlimit=\"0\"/>", 5, 2},
      {"<configuration allday=\"1\"/>", 5, 5},
      {"<configuration allday=\"1\"/>", 0, 2},
      {"", 0, 2},
  };
  for (const auto& c : cases) {
    settings_.Lock()->sync.accountLimit = c.stored;
    EventFetchSyncConfig event;
    EXPECT_EQ(
        Handle<LogicFetchSyncConfig>(
            event, S_OK, std::string("<mxml><response>") + c.configuration + "</response></mxml>"),
        S_OK);
    EXPECT_EQ(Sync().accountLimit, c.expected) << c.configuration << " over " << c.stored;
    // The corrected value goes to the file as well, so a later load does not bring the 0 back.
    EXPECT_EQ(Saved()->sync.accountLimit, c.expected);
  }
}

TEST_F(LogicSettingsTest, SyncDownloadFailureChangesNothing) {
  EventFetchSyncConfig event(screen_.handle());
  EXPECT_EQ(Handle<LogicFetchSyncConfig>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  // No file at all means the failure path never reached the save.
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{500}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"下载配置信息失败500"}));
}

TEST_F(LogicSettingsTest, SyncUploadStoresTheWholeRecordOnlyOnSuccess) {
  // The event carries a complete record, so fields not edited here are stored with their defaults
  // when the upload succeeds.
  SyncConfig edited;
  edited.startTime = 420;
  edited.cleanTime = 1;
  EventUpdateSyncConfig event(edited, screen_.handle());
  // The refused upload comes first, while the settings still hold 540; after a success the test
  // could not tell whether a refusal had stored the edit.
  EXPECT_EQ(Handle<LogicUpdateSyncConfig>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(Sync().startTime, 540) << "a refused upload keeps the working time";
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_EQ(Handle<LogicUpdateSyncConfig>(event, S_OK), S_OK);
  EXPECT_EQ(Sync().startTime, 420);
  // A download leaves cleanTime alone, but an upload stores it, because here the user's own record
  // replaces the old one.
  EXPECT_EQ(Sync().cleanTime, 1);
  EXPECT_EQ(Saved()->sync.cleanTime, 1);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{500, 0}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"更改配置信息失败500", "更改配置信息成功"}));
}

// The service took the change, the disk did not: the screen hears why, and
// the failed file is logged once.
TEST_F(LogicSettingsTest, SyncUploadOnAFullDiskReportsTheDisksCode) {
  settings_.Lock()->saveOrder.SetFileWriter(
      [](const std::string&, std::string_view, mode_t) { return STG_E_MEDIUMFULL; });
  SyncConfig edited;
  edited.startTime = 420;
  EventUpdateSyncConfig event(edited, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateSyncConfig>(event, S_OK), STG_E_MEDIUMFULL);
  settings_.Lock()->saveOrder.SetFileWriter(nullptr);
  EXPECT_EQ(Sync().startTime, 420) << "the record keeps the change for this run";
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{STG_E_MEDIUMFULL}));
  EXPECT_EQ(LogEntries(),
            (std::vector<std::string>{"更改配置信息成功",
                                      "Settings file could not be written: config.xml"}));
}

// A real file system: where config.xml should be there is a directory,
// which no file can replace.
TEST_F(LogicSettingsTest, FilterUpdateThatCannotReplaceConfigXmlReportsTheFailure) {
  ASSERT_EQ(::mkdir(dir_.File(kConfigFile).c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir_.File("config.xml/inside").c_str(), 0700), 0);
  ASSERT_EQ(settings_.Lock()->AddFilter(SenderFilter{"4", 1, "a@x.cn"}), S_OK);
  EventUpdateFilter event(SenderFilter{"4", 2, "b@x.cn"}, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateFilter>(event, S_OK), E_FAIL);
  EXPECT_EQ(Filters(), std::vector<std::string>{"4:2:b@x.cn"});
  EXPECT_NE(FileText(kFilterFile).find("b@x.cn"), std::string::npos) << "filter.xml went first";
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_FAIL}));
}

TEST_F(LogicSettingsTest, FilterDownloadReplacesTheList) {
  settings_.Lock()->filters = {{"old", 1, "old@x.cn"}};
  EventFetchFilter event(screen_.handle());
  EXPECT_EQ(Handle<LogicFetchFilter>(
                event, S_OK,
                "<mxml><response><filter identity=\"1\" address=\"a@x.cn\" type=\"1\"/>"
                "<filter identity=\"2\" address=\"b@x.cn\"/></response></mxml>"),
            S_OK);
  // The old entry is gone, so the answer replaces the list and is not merged into it. The second
  // filter came without a type and gets 0.
  EXPECT_EQ(Filters(), (std::vector<std::string>{"1:1:a@x.cn", "2:0:b@x.cn"}));
  EXPECT_EQ(Saved()->filters.size(), 2u);
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"下载过滤帐户成功"}));
}

TEST_F(LogicSettingsTest, AnEmptyFilterDownloadWritesAnEmptyRoot) {
  settings_.Lock()->filters = {{"old", 1, "old@x.cn"}};
  EventFetchFilter event;
  // A successful answer without filters means the list is empty, unlike a failure, which keeps it.
  // The file is still written, so that the old entries do not return at the next load.
  EXPECT_EQ(Handle<LogicFetchFilter>(event, S_OK), S_OK);
  EXPECT_TRUE(Filters().empty());
  EXPECT_EQ(FileText(kFilterFile), "<filter/>\n");
}

TEST_F(LogicSettingsTest, FilterDownloadFailureKeepsTheList) {
  settings_.Lock()->filters = {{"old", 1, "old@x.cn"}};
  EventFetchFilter event(screen_.handle());
  EXPECT_EQ(Handle<LogicFetchFilter>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(Filters(), (std::vector<std::string>{"old:1:old@x.cn"}));
  // Neither the list nor the disk is touched by a failed download.
  EXPECT_FALSE(FileExists(kFilterFile));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"下载过滤帐户失败500"}));
}

TEST_F(LogicSettingsTest, CreatedFilterTakesTheServicesIdentity) {
  EventCreateFilter event(SenderFilter{"", 2, "boss@x.cn"}, screen_.handle());
  EXPECT_EQ(Handle<LogicCreateFilter>(event, S_OK,
                                      "<mxml><response><identity value=\"41\"/></response></mxml>"),
            S_OK);
  // An answer without an identity still adds the filter, with an empty identity. The same sender
  // now stands in the list twice, so no local check for duplicates takes place; only the service's
  // refusal, shown as 414, keeps the third one out.
  EXPECT_EQ(Handle<LogicCreateFilter>(event, S_OK), S_OK);
  EXPECT_EQ(Handle<LogicCreateFilter>(event, E_ENTRY_EXISTS), E_ENTRY_EXISTS);
  EXPECT_EQ(Filters(), (std::vector<std::string>{"41:2:boss@x.cn", ":2:boss@x.cn"}));
  EXPECT_EQ(Saved()->filters.size(), 2u);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0, 0, 414}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"添加过滤帐户成功", "添加过滤帐户成功",
                                                    "添加过滤帐户失败414"}));
}

TEST_F(LogicSettingsTest, FilterUpdateSavesBothFiles) {
  settings_.Lock()->filters = {{"1", 1, "a@x.cn"}, {"2", 1, "b@x.cn"}};
  // The entry is found by its identity: only filter 2 changes, and it keeps its place in the list.
  EventUpdateFilter event(SenderFilter{"2", 2, "c@x.cn"}, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateFilter>(event, S_OK), S_OK);
  EXPECT_EQ(Filters(), (std::vector<std::string>{"1:1:a@x.cn", "2:2:c@x.cn"}));
  EXPECT_TRUE(FileExists(kFilterFile));
  // An update also writes config.xml, so a change to the saving step has to keep both files.
  EXPECT_TRUE(FileExists(kConfigFile));
  EXPECT_EQ(Handle<LogicUpdateFilter>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"更新过滤帐户成功", "更新过滤帐户失败500"}));
}

TEST_F(LogicSettingsTest, FilterDelete) {
  settings_.Lock()->filters = {{"1", 1, "a@x.cn"}, {"2", 1, "b@x.cn"}};
  EventDeleteFilter event("1", screen_.handle());
  // The refusal is tried first, while both filters are there; the filter may leave the list only
  // once the service has confirmed the deletion.
  EXPECT_EQ(Handle<LogicDeleteFilter>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(Filters().size(), 2u);
  EXPECT_EQ(Handle<LogicDeleteFilter>(event, S_OK), S_OK);
  EXPECT_EQ(Filters(), (std::vector<std::string>{"2:1:b@x.cn"}));
  EXPECT_EQ(Saved()->filters.size(), 1u);
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"删除过滤帐户失败500", "删除过滤帐户成功"}));
}

TEST_F(LogicSettingsTest, ErrorReportOutcomeLeavesTheLog) {
  EventErrorReport event("x", 0, screen_.handle());
  EXPECT_EQ(Handle<LogicErrorReport>(event, S_OK), S_OK);
  // A code without a name of its own is passed through unchanged, to the caller, the screen and
  // the log text.
  EXPECT_EQ(Handle<LogicErrorReport>(event, 400), 400);
  LogicErrorReport logic(event, Context());
  // The transport failure reaches the screen as a third result but adds no log entry, so the log
  // ends with the two answered reports.
  logic.OnTransportError(E_SOCKET_RECV);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0, 400, E_SOCKET_RECV}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"提交错误报告成功", "提交错误报告失败400"}));
}

}  // namespace
}  // namespace orv
