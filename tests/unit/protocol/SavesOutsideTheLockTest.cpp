// The operations change the settings under the settings lock and write
// their files after releasing it, so a screen that only reads a setting
// never waits for the disk.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/LogicFactory.h"
#include "protocol/SessionLogics.h"
#include "tests/support/LockProbe.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

// Feeds a made-up response straight into an operation, with a probe standing in for the file
// writer, and then asks the probe which files were written while the settings lock was free and
// which while it was held.
class SavesOutsideTheLockTest : public test::LogicTest {
 protected:
  Result Answer(ILogic& logic, Result code, const char* xml) {
    return logic.HandleResponse(*MakeResponse(code, xml));
  }

  // The members exist before this body runs, so probe_ can already hand out its writer.
  SavesOutsideTheLockTest() { settings_.Lock()->saveOrder.SetFileWriter(probe_.Writer()); }
  // settings_ belongs to the base class and outlives probe_, so the writer has to be taken out
  // here, before the probe it refers to is destroyed.
  ~SavesOutsideTheLockTest() override { settings_.Lock()->saveOrder.SetFileWriter(nullptr); }

  // Takes the settings lock and drops it at once, which can finish only when no other thread is
  // holding it.
  test::LockProbe probe_{[this] { auto locked = settings_.Lock(); }};
};

TEST_F(SavesOutsideTheLockTest, PasswordChangeWritesConfigXmlWithoutTheLock) {
  EventUpdatePassWord event("n3w-secret", screen_.handle());
  LogicUpdatePassWord logic(event, Context());
  EXPECT_EQ(Answer(logic, S_OK, "<mxml><response/></mxml>"), S_OK);
  EXPECT_EQ(probe_.writtenFree(), std::vector<std::string>{"config.xml"});
  EXPECT_TRUE(probe_.writtenHeld().empty());
}

TEST_F(SavesOutsideTheLockTest, RefusedLoginWritesLocalXmlWithoutTheLock) {
  EventLogin event(UserRecord{"bob", "pw", "host", 80, ""}, screen_.handle());
  LogicLogin logic(event, Context());
  EXPECT_EQ(Answer(logic, E_WRONG_PASSWORD, "<mxml><response/></mxml>"), E_WRONG_PASSWORD);
  EXPECT_EQ(probe_.writtenFree(), std::vector<std::string>{"local.xml"});
  EXPECT_TRUE(probe_.writtenHeld().empty());
}

TEST_F(SavesOutsideTheLockTest, RegistrationWritesConfigThenLocalWithoutTheLock) {
  EventRegister event("alice", "s3cret", screen_.handle());
  LogicRegister logic(event, Context());
  EXPECT_EQ(Answer(logic, S_OK, "<mxml><response><sessionid>S1</sessionid></response></mxml>"),
            S_OK);
  // The order counts here: config.xml has to be written before local.xml.
  EXPECT_EQ(probe_.writtenFree(), (std::vector<std::string>{"config.xml", "local.xml"}));
  EXPECT_TRUE(probe_.writtenHeld().empty());
}

TEST_F(SavesOutsideTheLockTest, AcceptedUpgradeWritesLocalXmlWithoutTheLock) {
  // A compulsory and an optional upgrade are both answered; each writes local.xml once, which
  // gives the two entries expected after the loop.
  for (const char* ismust : {"1", "0"}) {
    // Plays the main window: the last message parameter is the address of a byte, and the answer
    // is returned by writing kUpgradeAccepted there, not through the result of the message.
    test::RecordingTarget main(kMainWindowClass,
                               [](std::uint32_t, MessageParam, MessageParam flag) {
                                 *reinterpret_cast<std::uint8_t*>(flag) = kUpgradeAccepted;
                                 return MessageParam{0};
                               });
    test::MainWindowConnecter connecter;
    EventProfile event{ProfileRecord{}};
    LogicProfile logic(event, Context(&connecter));
    const std::string xml =
        std::string("<mxml><response><upgrade url=\"http://x.example/\" ismust=\"") + ismust +
        "\"/></response></mxml>";
    EXPECT_EQ(Answer(logic, S_OK, xml.c_str()), S_OK);
  }
  EXPECT_EQ(probe_.writtenFree(), (std::vector<std::string>{"local.xml", "local.xml"}));
  EXPECT_TRUE(probe_.writtenHeld().empty());
}

// Runs the event's operation, as the factory makes it, on an answer (or
// builds its request when `answer` is null) and returns the files it
// wrote; none may be written while the settings lock is held.
class EveryOperationTest : public test::LogicTest {
 protected:
  std::vector<std::string> WrittenBy(IEvent& event, const char* answer) {
    test::LockProbe probe([this] { auto locked = settings_.Lock(); });
    settings_.Lock()->saveOrder.SetFileWriter(probe.Writer());
    LogicFactory factory(reporter_, settings_, nullptr, dir_.path());
    std::unique_ptr<ILogic> logic = factory.CreateLogic(event);
    EXPECT_NE(logic, nullptr) << event.category << "/" << event.operation;
    if (logic != nullptr) {
      Request request;
      if (answer == nullptr) {
        EXPECT_EQ(logic->BuildRequest(request), S_OK);
      } else {
        // What the answer makes of the save is another test's; this one
        // looks at when the files are written.
        static_cast<void>(logic->HandleResponse(*MakeResponse(S_OK, answer)));
      }
    }
    settings_.Lock()->saveOrder.SetFileWriter(nullptr);
    EXPECT_TRUE(probe.writtenHeld().empty()) << event.category << "/" << event.operation;
    return probe.writtenFree();
  }

  static constexpr char kEmpty[] = "<mxml><response/></mxml>";
  const std::vector<std::string> config_{"config.xml"};
  const std::vector<std::string> filter_{"filter.xml"};
  const std::vector<std::string> catalogue_{"rss.xml"};
};

TEST_F(EveryOperationTest, AccountOperationsWriteConfigXmlWithoutTheLock) {
  MailAccount account;
  account.identity = "7";
  EventFetchAccount fetch(screen_.handle());
  EXPECT_EQ(WrittenBy(fetch, "<mxml><response><account identity=\"7\"/></response></mxml>"),
            config_);
  EventCreateAccount create(account, screen_.handle());
  EXPECT_EQ(WrittenBy(create, kEmpty), config_);
  EventUpdateAccount update(account, true, screen_.handle());
  EXPECT_EQ(WrittenBy(update, kEmpty), config_);
  EventFetchAccountStatus status;
  EXPECT_EQ(WrittenBy(status,
                      "<mxml><response><account identity=\"7\" status=\"1\"/>"
                      "</response></mxml>"),
            config_);
  EventDeleteAccount remove("7", screen_.handle());
  EXPECT_EQ(WrittenBy(remove, kEmpty), config_);
}

TEST_F(EveryOperationTest, SettingsOperationsWriteTheirFilesWithoutTheLock) {
  EventFetchSyncConfig fetchSync(screen_.handle());
  EXPECT_EQ(WrittenBy(fetchSync, kEmpty), config_);
  EventUpdateSyncConfig updateSync(SyncConfig{}, screen_.handle());
  EXPECT_EQ(WrittenBy(updateSync, kEmpty), config_);
  EventFetchFilter fetchFilter(screen_.handle());
  EXPECT_EQ(WrittenBy(fetchFilter, kEmpty), filter_);
  EventCreateFilter create(SenderFilter{"", 1, "a@x.cn"}, screen_.handle());
  EXPECT_EQ(WrittenBy(create, "<mxml><response><identity value=\"4\"/></response></mxml>"),
            filter_);
  EventUpdateFilter update(SenderFilter{"4", 2, "b@x.cn"}, screen_.handle());
  EXPECT_EQ(WrittenBy(update, kEmpty), (std::vector<std::string>{"filter.xml", "config.xml"}));
  EventDeleteFilter remove("4", screen_.handle());
  EXPECT_EQ(WrittenBy(remove, kEmpty), filter_);
}

TEST_F(EveryOperationTest, SubscriptionOperationsWriteTheirFilesWithoutTheLock) {
  EventFetchRss fetch(screen_.handle());
  EXPECT_EQ(WrittenBy(fetch,
                      "<mxml><response><rss identity=\"1\" name=\"自定义\"/>"
                      "</response></mxml>"),
            catalogue_);
  EventCreateRss create("mine", "http://feed.example/", screen_.handle());
  EXPECT_EQ(WrittenBy(create, "<mxml><response><identity value=\"9\"/></response></mxml>"),
            catalogue_);
  EventUpdateRss update({"9"}, screen_.handle());
  EXPECT_EQ(WrittenBy(update, kEmpty), catalogue_);
  EventFetchNewsFlash fetchNews(screen_.handle());
  EXPECT_EQ(WrittenBy(fetchNews, kEmpty), config_);
  EventUpdateNewsFlash updateNews(NewsFlashSubscription{}, screen_.handle());
  EXPECT_EQ(WrittenBy(updateNews, kEmpty), config_);
}

TEST_F(EveryOperationTest, SessionAndMailOperationsWriteTheirFilesWithoutTheLock) {
  EventRegister noSession("alice", "s3cret", screen_.handle());
  EXPECT_EQ(WrittenBy(noSession, kEmpty), config_);
  EventLogin completion(UserRecord{"alice", "s3cret", "host", 80, ""}, screen_.handle());
  completion.completesRegistration = true;
  EXPECT_EQ(WrittenBy(completion, "<mxml><response><sessionid>S1</sessionid></response></mxml>"),
            std::vector<std::string>{"local.xml"});
  EventFetchNewEmail fetch("m1", false);
  // The mail waits (with its kind) before it is asked for; local.xml is not
  // written for the mail in progress alone.
  EXPECT_EQ(WrittenBy(fetch, nullptr), std::vector<std::string>{"mailwait.xml"});
}

}  // namespace
}  // namespace orv
