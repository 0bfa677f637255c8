// The client's reset: the settings first, then the client's mail and the
// PIM backup folder; without the store the reset stops after the settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/ClientReset.h"
#include "config/SettingsFiles.h"
#include "tests/unit/app/AppFixture.h"

namespace orv {
namespace {

class ClientResetTest : public test::AppFixture {
 protected:
  void SetUp() override {
    Start();
    app_->GetSettings().Lock()->statistics.mailIn = 7;
    app_->GetSettings().Lock()->KeepWaitingMail({"8", true});
    std::ofstream(dir_.File(std::string(kPimBackupFolder) + "/1.vcf")) << "BEGIN:VCARD";
  }
  bool Exists(const std::string& name) { return ::access(dir_.File(name).c_str(), F_OK) == 0; }
  void ExpectSettingsReset() {
    EXPECT_TRUE(app_->GetSettings().Lock()->user.userName.empty());
    SettingsData saved;
    ASSERT_TRUE(LoadConfig(dir_.path(), saved));
    EXPECT_TRUE(saved.user.userName.empty());
    ASSERT_TRUE(LoadLocal(dir_.path(), saved));
    EXPECT_FALSE(saved.registrationStatus);
    ASSERT_TRUE(LoadStatistic(dir_.path(), saved));
    EXPECT_EQ(saved.statistics.mailIn, 0u);
    EXPECT_TRUE(Exists("filter.xml"));
    // No mail of the old account waits to be fetched.
    saved.KeepWaitingMail({"old"});
    ASSERT_TRUE(LoadWaitList(dir_.path(), saved));
    EXPECT_TRUE(saved.waitingMail.empty());
  }
};

TEST_F(ClientResetTest, ResetsTheSettingsDeletesTheMailAndThePimBackup) {
  ASSERT_TRUE(Exists(std::string(kPimBackupFolder) + "/1.vcf"));
  EXPECT_EQ(ResetClient(*app_), S_OK);
  ExpectSettingsReset();
  EXPECT_FALSE(Exists(kPimBackupFolder));
}

TEST_F(ClientResetTest, WithoutTheStoreItStopsAfterTheSettingsAndSaysSo) {
  store_->SetLogonResult(E_FAIL);
  EXPECT_EQ(ResetClient(*app_), E_FAIL);
  ExpectSettingsReset();
  EXPECT_TRUE(Exists(std::string(kPimBackupFolder) + "/1.vcf"));
  std::ifstream in(dir_.File("log.txt"));
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("The client's mail could not be deleted"), std::string::npos);
}

}  // namespace
}  // namespace orv
