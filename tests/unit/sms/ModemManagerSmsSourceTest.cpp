#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "sms/ModemManagerSmsSource.h"
#include "sms/SMSHelper.h"
#include "sms/SmsDigest.h"
#include "sms/SmsTime.h"
#include "tests/unit/sms/FakeModemManager.h"
#include "tests/unit/sms/PrivateBus.h"
#include "tests/unit/sms/SmsStoreFixture.h"

namespace orv {
namespace {

const std::vector<test::StoredModemSms> kTwoMessages = {
    {"/org/freedesktop/ModemManager1/SMS/100", "+8613800138000", "到家了吗?", 1, 3,
     "2008-10-01T11:04:05+08:00"},
    {"/org/freedesktop/ModemManager1/SMS/101", "10086", "查询余额", 2, 5, ""},
};

class ModemManagerSmsSourceTest : public test::SmsStoreFixture {
 protected:
  void SetUp() override {
    SmsStoreFixture::SetUp();
    ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start";
  }

  Result Copy(std::size_t& added, bool& found) {
    return CopyModemSms(ModemManagerOptions{bus_.address(), 5000, 5000}, service_, kBias, added,
                        found);
  }

  std::string Log() {
    std::string content;
    static_cast<void>(ReadWholeFile(dir_.File("log.txt"), content));  // none yet: empty
    return content;
  }

  test::PrivateBus bus_;
};

TEST_F(ModemManagerSmsSourceTest, TheModemsMessagesAreCopiedOnceIntoInboxAndSent) {
  test::FakeModemManager modems(bus_.address(), /*messagingModem=*/true, false, kTwoMessages);
  ASSERT_TRUE(modems.ready());
  std::size_t added = 0;
  bool found = false;
  ASSERT_EQ(Copy(added, found), S_OK);
  EXPECT_TRUE(found);
  EXPECT_EQ(added, 2u);

  const auto folders = Backup();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].name, "in");
  EXPECT_EQ(
      folders[0].messages.at(0),
      (SmsRecord{FormatSmsTime(FileTimeFromUnixMs(1'222'830'245'000), kBias), "+8613800138000", "",
                 SmsDigest("+8613800138000", "到家了吗?", SmsTextSource::kSubject), "到家了吗?"}));
  EXPECT_EQ(folders[1].name, "sent");
  EXPECT_EQ(folders[1].messages.at(0).to, "10086");
  EXPECT_EQ(folders[1].messages.at(0).time, "");

  ASSERT_EQ(Copy(added, found), S_OK);
  EXPECT_EQ(added, 0u);
}

TEST_F(ModemManagerSmsSourceTest, WithoutAModemNothingIsCopiedAndOneLineSaysSo) {
  test::FakeModemManager modems(bus_.address(), /*messagingModem=*/false);
  ASSERT_TRUE(modems.ready());
  std::size_t added = 1;
  bool found = true;
  ASSERT_EQ(Copy(added, found), S_OK);
  EXPECT_FALSE(found);
  EXPECT_EQ(added, 0u);
  EXPECT_TRUE(Backup().empty());
  const std::string log = Log();
  const std::string line = "没有带短信功能的调制解调器";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

}  // namespace
}  // namespace orv
