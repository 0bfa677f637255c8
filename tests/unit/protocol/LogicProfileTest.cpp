#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/SettingsFiles.h"
#include "protocol/LogicFactory.h"
#include "protocol/SessionLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

// The main window: records the questions and answers them with `answer`
// through the flag the question carries.
class LogicProfileTest : public test::LogicTest {
 protected:
  // Starts with the flag set, so that a test can tell a cleared flag from one that was never
  // touched.
  LogicProfileTest() { settings_.Lock()->forcedUpgradePending = true; }

  Result Handle(Result code, const std::string& xml) {
    LogicProfile logic(event_, Context(&connecter_));
    return logic.HandleResponse(*MakeResponse(code, xml.c_str()));
  }

  // The attributes go into the element verbatim, so callers supply the quotes themselves and can
  // leave out url or ismust.
  static std::string Upgrade(const std::string& attributes) {
    return "<mxml><response><upgrade " + attributes + "/></response></mxml>";
  }

  bool Pending() { return settings_.Lock()->forcedUpgradePending; }

  // What the window will write into the flag. A test that wants another answer sets it before
  // calling Handle.
  std::uint8_t answer_ = kUpgradeAccepted;
  std::vector<std::uint8_t> flagsSeen_;
  test::RecordingTarget main_{kMainWindowClass,
                              [this](std::uint32_t, MessageParam, MessageParam lParam) {
                                if (lParam != 0) {
                                  auto* flag = reinterpret_cast<std::uint8_t*>(lParam);
                                  // The flag is recorded before it is overwritten, so flagsSeen_
                                  // shows the value the logic sent out, which must be
                                  // kUpgradeUnanswered. Otherwise a window that writes nothing
                                  // could pass for one that accepted.
                                  flagsSeen_.push_back(*flag);
                                  *flag = answer_;
                                }
                                return MessageParam{0};
                              }};
  test::MainWindowConnecter connecter_;
  EventProfile event_{ProfileRecord{}};
};

TEST_F(LogicProfileTest, NoUpgradeTellsTheMainWindowWithoutAFlag) {
  EXPECT_EQ(Handle(S_OK, "<mxml><response/></mxml>"), S_OK);
  const auto asked = main_.messages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].message, UM_NEW_VERSION);
  // The same message also announces an optional upgrade; a zero lParam instead of a flag pointer
  // is what tells the window there is nothing to answer.
  EXPECT_EQ(asked[0].lParam, 0);
  EXPECT_FALSE(Pending());
  EXPECT_FALSE(FileExists(kLocalFile));  // cleared, not saved
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"没有新版本"}));
}

TEST_F(LogicProfileTest, AcceptedMandatoryUpgradeOpensTheAddress) {
  const std::string url = "http://dl.example.com/orvantide.cab";
  EXPECT_EQ(Handle(S_OK, Upgrade("url=\"" + url + "\" ismust=\"1\"")), S_OK);
  const auto asked = main_.messages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].message, UM_FORCED_UPGRADE);
  EXPECT_EQ(flagsSeen_, (std::vector<std::uint8_t>{kUpgradeUnanswered}));
  EXPECT_EQ(opened_, (std::vector<std::string>{url}));
  EXPECT_EQ(settings_.Lock()->upgradeAddress, url);
  EXPECT_FALSE(Pending());
  // profile_status is the saved form of the pending flag: after acceptance it is 0 on disk as well
  // as in memory.
  EXPECT_NE(FileText(kLocalFile).find("<profile_status value=\"0\"/>"), std::string::npos);
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"有新版本", "必需的升级"}));
}

TEST_F(LogicProfileTest, DeclinedMandatoryUpgradeIsLeftToTheMainWindow) {
  answer_ = kUpgradeDeclined;
  EXPECT_EQ(Handle(S_OK, Upgrade("url=\"http://dl.example.com/x\" ismust=\"2\"")), S_OK);
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(Pending());
  EXPECT_FALSE(FileExists(kLocalFile));
}

TEST_F(LogicProfileTest, OptionalUpgradeClearsThePendingFlagBeforeAsking) {
  answer_ = kUpgradeDeclined;
  EXPECT_EQ(Handle(S_OK, Upgrade("url=\"https://dl.example.com/x\" ismust=\"0\"")), S_OK);
  const auto asked = main_.messages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].message, UM_NEW_VERSION);
  EXPECT_EQ(flagsSeen_, (std::vector<std::uint8_t>{kUpgradeUnanswered}));
  EXPECT_FALSE(Pending());
  EXPECT_NE(FileText(kLocalFile).find("<profile_status value=\"0\"/>"), std::string::npos);
  EXPECT_TRUE(opened_.empty());
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"有新版本", "不是必需的升级"}));
}

TEST_F(LogicProfileTest, AcceptedOptionalUpgradeWithoutIsmustOpensTheAddress) {
  EXPECT_EQ(Handle(S_OK, Upgrade("url=\"https://dl.example.com/x\"")), S_OK);
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://dl.example.com/x"}));
}

TEST_F(LogicProfileTest, OnlyMandatoryUpgradesSettingAsksNothingAboutOptionalOnes) {
  settings_.Lock()->system.onlyMandatoryUpgrades = true;
  EXPECT_EQ(Handle(S_OK, Upgrade("url=\"https://dl.example.com/x\"")), S_OK);
  EXPECT_EQ(main_.count(), 0u);
  EXPECT_TRUE(Pending());
  EXPECT_FALSE(FileExists(kLocalFile));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(LogicProfileTest, AddressesThatAreNotWebAddressesAreNeverOpened) {
  for (const char* attributes :
       {"ismust=\"1\"", "url=\"file:///etc/passwd\" ismust=\"1\"", "url=\"--help\" ismust=\"1\""}) {
    settings_.Lock()->upgradeAddress = "stale";
    EXPECT_EQ(Handle(S_OK, Upgrade(attributes)), S_OK);
    EXPECT_TRUE(opened_.empty()) << attributes;
  }
  EXPECT_EQ(settings_.Lock()->upgradeAddress, "--help");
  settings_.Lock()->upgradeAddress = "stale";
  EXPECT_EQ(Handle(S_OK, Upgrade("ismust=\"1\"")), S_OK);
  EXPECT_EQ(settings_.Lock()->upgradeAddress, "");
}

TEST_F(LogicProfileTest, FailureIsReportedAndAsksNothing) {
  // The fixture's event carries no screen, so this test makes its own with the screen's handle to
  // see the code arrive as 500.
  EventProfile event(ProfileRecord{}, screen_.handle());
  LogicProfile logic(event, Context(&connecter_));
  EXPECT_EQ(logic.HandleResponse(*MakeResponse(E_ACCOUNT_STATE, Upgrade("ismust=\"1\"").c_str())),
            E_ACCOUNT_STATE);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{500}));
  EXPECT_EQ(main_.count(), 0u);
  EXPECT_TRUE(Pending());
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"提交版本信息失败500"}));
}

TEST_F(LogicProfileTest, WithoutAConnecterNothingIsAskedOrOpened) {
  LogicProfile logic(event_, Context(nullptr));
  EXPECT_EQ(logic.HandleResponse(
                *MakeResponse(S_OK, Upgrade("url=\"http://x.example/\" ismust=\"1\"").c_str())),
            S_OK);
  EXPECT_EQ(main_.count(), 0u);
  EXPECT_TRUE(opened_.empty());
  EXPECT_TRUE(Pending());
}

TEST_F(LogicProfileTest, FactoryHandsItsLauncherToTheProfile) {
  std::vector<std::string> launched;
  LogicFactory factory(reporter_, settings_, &connecter_, dir_.path());
  factory.SetUrlOpener([&](const std::string& url) {
    launched.push_back(url);
    return true;
  });
  std::unique_ptr<ILogic> logic = factory.CreateLogic(event_);
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->HandleResponse(
                *MakeResponse(S_OK, Upgrade("url=\"http://x.example/\" ismust=\"1\"").c_str())),
            S_OK);
  EXPECT_EQ(launched, (std::vector<std::string>{"http://x.example/"}));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// No main window at all, or one that answers nothing: only an explicit
// acceptance opens the address.
class LogicProfileWithoutWindowTest : public test::LogicTest {
 protected:
  static std::string Upgrade(const char* ismust) {
    return std::string("<mxml><response><upgrade url=\"http://x.example/\" ismust=\"") + ismust +
           "\"/></response></mxml>";
  }
};

TEST_F(LogicProfileWithoutWindowTest, AnUpgradeNobodyWasAskedAboutOpensNothing) {
  test::MainWindowConnecter connecter;
  EventProfile event{ProfileRecord{}};
  for (const char* ismust : {"1", "0"}) {
    LogicProfile logic(event, Context(&connecter));
    // The answer still counts as handled: a question that reached nobody is not an error of the
    // operation.
    EXPECT_EQ(logic.HandleResponse(*MakeResponse(S_OK, Upgrade(ismust).c_str())), S_OK);
  }
  EXPECT_TRUE(opened_.empty());
}

// The main window goes away while it is asked: it is found, then it has
// unregistered before the question reaches it (it was closing), or it
// unregisters while it handles the question without answering.
class VanishingMainWindowConnecter final : public IUIConnecter {
 public:
  explicit VanishingMainWindowConnecter(bool beforeTheQuestion) : before_(beforeTheQuestion) {}
  MessageParam SendToMainWindow(std::uint32_t message, MessageParam lParam) override {
    MessageRegistry& registry = MessageRegistry::Instance();
    const WindowHandle main = registry.FindWindow(kMainWindowClass);
    if (main == 0) return 0;
    // The handle found above is now stale, so SendMessage addresses a window that no longer exists
    // and the flag keeps its initial value.
    if (before_) registry.Unregister(main);
    return registry.SendMessage(main, message, 0, lParam);
  }
  void StartProgress(std::uint32_t, std::uint32_t) override {}
  void SetProgress(std::uint32_t) override {}
  void EndProgress(bool) override {}

 private:
  bool before_;
};

TEST_F(LogicProfileWithoutWindowTest, AMainWindowThatGoesAwayDuringTheQuestionOpensNothing) {
  for (const bool before : {true, false}) {
    for (const char* ismust : {"1", "0"}) {
      // A new window for each pass, because the previous one was unregistered by its own handler
      // or by the connecter. The handler leaves the flag behind lParam alone, so its return value
      // 0 must not be read as consent.
      test::RecordingTarget main(kMainWindowClass, [](std::uint32_t, MessageParam, MessageParam) {
        MessageRegistry& registry = MessageRegistry::Instance();
        registry.Unregister(registry.FindWindow(kMainWindowClass));  // closing: no answer
        return MessageParam{0};
      });
      VanishingMainWindowConnecter connecter(before);
      EventProfile event{ProfileRecord{}};
      LogicProfile logic(event, Context(&connecter));
      EXPECT_EQ(logic.HandleResponse(*MakeResponse(S_OK, Upgrade(ismust).c_str())), S_OK);
      // Confirms that both moments were really exercised: unregistered beforehand the window sees
      // no question, otherwise it sees exactly one.
      EXPECT_EQ(main.count(), before ? 0u : 1u);
    }
  }
  EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace orv
