// The SMS backup and restore operations against an SMS store in a Maildir
// tree: their documents, counts, sms.xml and failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "protocol/SmsLogics.h"
#include "sms/SMSHelper.h"
#include "sms/SmsDigest.h"
#include "sms/SmsStore.h"
#include "store/maildir/MaildirService.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

SmsRecord Sms(const std::string& from, const std::string& content, const std::string& to = "") {
  return {"", from, to, SmsDigest(from, content, SmsTextSource::kSubject), content};
}

class LogicSmsTest : public test::LogicTest {
 protected:
  void SetUp() override { ASSERT_EQ(EnsureSmsStore(messages_), S_OK); }

  LogicContext SmsContext() {
    LogicContext context = Context();
    context.smsMessages = &messages_;
    return context;
  }

  void Put(const std::string& folder, const std::vector<SmsRecord>& records) {
    SMSHelper helper(messages_, 0);
    ASSERT_EQ(helper.OpenSmsStore(), S_OK);
    ASSERT_EQ(helper.RestoreFolder(folder, records), S_OK);
  }

  void Record(const std::vector<std::string>& digests) {
    SmsBackupList list;
    for (const std::string& digest : digests) list.Append(digest);
    ASSERT_EQ(list.Save(SmsBackupList::PathIn(dir_.path())), S_OK);
  }

  std::vector<std::string> Recorded() {
    SmsBackupList list;
    list.Load(SmsBackupList::PathIn(dir_.path()));
    return list.digests();
  }

  std::vector<std::string> DeviceDigests() {
    SMSHelper helper(messages_, 0);
    std::vector<std::string> digests;
    EXPECT_EQ(helper.OpenSmsStore(), S_OK);
    EXPECT_EQ(helper.CollectDigests(digests), S_OK);
    return digests;
  }

  // The (code, count) pairs the screen received.
  std::vector<std::pair<MessageParam, MessageParam>> ScreenCounts() {
    static_cast<void>(ScreenResults());  // waits until every posted message arrived
    std::vector<std::pair<MessageParam, MessageParam>> counts;
    for (const auto& message : screen_.messages(UM_REQUEST_DONE)) {
      counts.emplace_back(message.wParam, message.lParam);
    }
    return counts;
  }

  MaildirMessageService messages_{dir_.File("mail/")};
};

TEST_F(LogicSmsTest, UploadSendsWhatTheRecordLacksFolderByFolder) {
  Put("sent", {Sms("", "明天见", "10086")});
  Put("in", {Sms("13800138000", "你好"), Sms("10086", "余额")});
  EventUpdateSMS event(screen_.handle());
  {
    LogicUpdateSMS logic(event, SmsContext());
    Request request;
    ASSERT_EQ(logic.BuildRequest(request), S_OK);
    EXPECT_EQ(test::Compact(request.document),
              "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"SMS\">"
              "<folder name=\"in\"><sms time=\"\" from=\"13800138000\" to=\"\" md5=\"" +
                  Sms("13800138000", "你好").md5 +
                  "\" content=\"你好\"/><sms time=\"\" from=\"10086\" to=\"\" md5=\"" +
                  Sms("10086", "余额").md5 +
                  "\" content=\"余额\"/></folder><folder name=\"sent\"><sms time=\"\" from=\"\" "
                  "to=\"10086\" md5=\"" +
                  Sms("", "明天见").md5 +
                  "\" content=\"明天见\"/></folder></type></request></mxml>");
  }
  Record(DeviceDigests());
  LogicUpdateSMS again(event, SmsContext());
  Request request;
  ASSERT_EQ(again.BuildRequest(request), S_OK);
  EXPECT_EQ(test::Compact(request.document),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"SMS\"/>"
            "</request></mxml>");
}

TEST_F(LogicSmsTest, UploadAnswerRecordsTheAcceptedDigestsAndCountsThem) {
  Record({"old"});
  EventUpdateSMS event(screen_.handle());
  LogicUpdateSMS logic(event, SmsContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  EXPECT_EQ(logic.HandleResponse(*MakeResponse(
                S_OK,
                "<mxml><response><sms md5=\"a\" errorcode=\"0\"/><sms md5=\"b\" errorcode=\"5\"/>"
                "<sms md5=\"c\"/></response></mxml>")),
            S_OK);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"old", "a", "c"}));
  EXPECT_EQ(ScreenCounts(), (std::vector<std::pair<MessageParam, MessageParam>>{{0, 2}}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"提交短信息成功"}));
}

TEST_F(LogicSmsTest, FailedAnswersChangeNothing) {
  Record({"old"});
  EventUpdateSMS upload(screen_.handle());
  LogicUpdateSMS update(upload, SmsContext());
  EXPECT_EQ(update.HandleResponse(*MakeResponse(E_ACCOUNT_STATE, "<mxml><response/></mxml>")),
            E_ACCOUNT_STATE);
  EventFetchSMS download(screen_.handle());
  LogicFetchSMS fetch(download, SmsContext());
  EXPECT_EQ(fetch.HandleResponse(*MakeResponse(E_ACCOUNT_STATE, "<mxml><response/></mxml>")),
            E_ACCOUNT_STATE);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"old"}));
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_ACCOUNT_STATE, E_ACCOUNT_STATE}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"提交短信息失败500", "下载短信息失败500"}));
}

TEST_F(LogicSmsTest, DownloadOfAnEmptyStoreListsNothingAndKeepsTheRecord) {
  Record({"a", "b"});
  EventFetchSMS event(screen_.handle());
  LogicFetchSMS logic(event, SmsContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  EXPECT_EQ(test::Compact(request.document),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"SMS\"/>"
            "</request></mxml>");
  ASSERT_EQ(logic.HandleResponse(*MakeResponse(S_OK, "<mxml><response/></mxml>")), S_OK);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LogicSmsTest, DownloadRestoresEachFolderAndRecordsWhatTheStoreHolds) {
  const SmsRecord kept = Sms("10086", "余额");
  Put("in", {kept});
  Record({"gone", kept.md5});
  EventFetchSMS event(screen_.handle());
  LogicFetchSMS logic(event, SmsContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  EXPECT_EQ(test::Compact(request.document),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"SMS\"><sms md5=\"" +
                kept.md5 + "\"/></type></request></mxml>");
  const SmsRecord a = Sms("1", "a"), b = Sms("2", "b"), c = Sms("", "c", "3"), d = Sms("", "d");
  auto attributes = [](const SmsRecord& r) {
    return "<sms from=\"" + r.from + "\" to=\"" + r.to + "\" md5=\"" + r.md5 + "\" content=\"" +
           r.content + "\"/>";
  };
  ASSERT_EQ(logic.HandleResponse(
                *MakeResponse(S_OK, ("<mxml><response><folder name=\"家人\">" + attributes(a) +
                                     attributes(b) + "</folder><folder name=\"sent\">" +
                                     attributes(c) + attributes(d) + "</folder></response></mxml>")
                                        .c_str())),
            S_OK);
  EXPECT_EQ(Recorded(), (std::vector<std::string>{kept.md5, a.md5, b.md5, c.md5, d.md5}));
  EXPECT_EQ(ScreenCounts(), (std::vector<std::pair<MessageParam, MessageParam>>{{0, 4}}));
  // The Inbox's subfolder is walked with the Inbox, Sent after it.
  EXPECT_EQ(DeviceDigests(), (std::vector<std::string>{kept.md5, a.md5, b.md5, c.md5, d.md5}));
}

TEST_F(LogicSmsTest, FolderWithoutNameEndsTheDownloadUnsavedAndUnreported) {
  Record({"a"});
  EventFetchSMS event(screen_.handle());
  LogicFetchSMS logic(event, SmsContext());
  Request request;
  ASSERT_EQ(logic.BuildRequest(request), S_OK);
  const SmsRecord first = Sms("1", "first"), lost = Sms("2", "lost");
  ASSERT_EQ(logic.HandleResponse(*MakeResponse(
                S_OK, ("<mxml><response><folder name=\"in\"><sms from=\"1\" md5=\"" + first.md5 +
                       "\" content=\"first\"/></folder><folder><sms from=\"2\" md5=\"" + lost.md5 +
                       "\" content=\"lost\"/></folder></response></mxml>")
                          .c_str())),
            S_OK);
  EXPECT_EQ(DeviceDigests(), std::vector<std::string>{first.md5});
  EXPECT_EQ(Recorded(), std::vector<std::string>{"a"});
  EXPECT_TRUE(ScreenCounts().empty());
}

TEST_F(LogicSmsTest, WithoutAnSmsStoreNothingIsSent) {
  test::TempDir empty;
  MaildirMessageService none(empty.File("mail/"));
  LogicContext context = Context();
  EventUpdateSMS upload(screen_.handle());
  EventFetchSMS download(screen_.handle());
  Request request;
  EXPECT_EQ(LogicUpdateSMS(upload, context).BuildRequest(request), E_FAIL);
  context.smsMessages = &none;
  EXPECT_EQ(LogicFetchSMS(download, context).BuildRequest(request), E_FAIL);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{E_FAIL, E_FAIL}));
}

}  // namespace
}  // namespace orv
