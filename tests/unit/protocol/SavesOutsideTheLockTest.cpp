// The operations change the settings under the settings lock and write
// their files after releasing it, so a screen that only reads a setting
// never waits for the disk.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "protocol/LogicLogin.h"
#include "protocol/LogicProfile.h"
#include "protocol/LogicRegister.h"
#include "protocol/LogicUpdatePassWord.h"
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

}  // namespace
}  // namespace orv
