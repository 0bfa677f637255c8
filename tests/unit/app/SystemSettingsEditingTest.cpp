// The system settings edit: the frequency as its field shows it, the ring
// tone kept for an empty path, the start-up entry, push and polling.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/SystemSettingsEditing.h"
#include "config/SettingsFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

class SystemSettingsEditingTest : public ::testing::Test {
 protected:
  // The entry is looked for below the XDG_CONFIG_HOME that config_ sets, so the test does not
  // depend on the user's own autostart directory.
  bool EntryExists() const {
    return ::access((dir_.path() + "xdg/autostart/" + kStartupEntryName).c_str(), F_OK) == 0;
  }

  // Must stay declared before config_: members are initialised in the order of declaration, and
  // config_ uses dir_.path().
  test::TempDir dir_;
  test::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() + "xdg").c_str()};
  Settings settings_;
};

TEST_F(SystemSettingsEditingTest, FieldValuesAndSoundFiles) {
  // 45 minutes is not among the choices of the field and shows as 120; 30 is one and shows
  // unchanged.
  EXPECT_EQ(ShownReceiveFrequency(45), 120);
  EXPECT_EQ(ShownReceiveFrequency(30), 30);
  EXPECT_TRUE(IsPowerPercent(50));
  EXPECT_FALSE(IsPowerPercent(25));
  EXPECT_TRUE(IsSoundFilePath("/usr/share/sounds/Bell.WAV"));
  EXPECT_FALSE(IsSoundFilePath("/usr/share/sounds/bell.mp3"));
  // The extension alone is no file name. The ending itself is compared without regard to case, as
  // Bell.WAV shows.
  EXPECT_FALSE(IsSoundFilePath(".wav"));
  // The name alone already has kRingFileLimit characters, so the slash and the extension take the
  // path over the limit.
  EXPECT_FALSE(IsSoundFilePath("/" + std::string(kRingFileLimit, 'a') + ".wav"));
}

TEST_F(SystemSettingsEditingTest, AConfirmedEditStoresTheFieldsAndSwitchesTheReception) {
  settings_.Lock()->system.ringFile = "/tones/old.wav";
  settings_.Lock()->system.noopInterval = 45;  // shown as 2 hours
  SystemConfig edited = settings_.Lock()->system;
  edited.noopInterval = 120;
  // An empty path means that no new tone was chosen: the stored one is kept, as the saved file
  // shows below.
  edited.ringFile.clear();
  edited.autostart = true;
  edited.connectType = 1;
  SystemEditOutcome outcome =
      StoreSystemSettings(settings_, dir_.path(), edited, {"orvantided", ""});
  // Going from 45 to 120 minutes stays within polling, so the reception need not be switched.
  EXPECT_EQ(outcome.reception, ReceptionSwitch::kNone);
  EXPECT_TRUE(outcome.startupEntryWritten);
  EXPECT_EQ(outcome.saved, S_OK);
  EXPECT_TRUE(EntryExists());
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(dir_.path(), saved));
  EXPECT_EQ(saved.system.noopInterval, 120);
  EXPECT_EQ(saved.system.ringFile, "/tones/old.wav");
  EXPECT_EQ(saved.system.connectType, 1);

  // Each store compares with what the one before left behind, so the order matters: 120 to push
  // starts push, then push to 30 stops it for polling.
  edited.noopInterval = kPushFrequency;
  EXPECT_EQ(StoreSystemSettings(settings_, dir_.path(), edited, {}).reception,
            ReceptionSwitch::kStartPush);
  edited.noopInterval = 30;
  edited.autostart = false;
  outcome = StoreSystemSettings(settings_, dir_.path(), edited, {});
  EXPECT_EQ(outcome.reception, ReceptionSwitch::kStopForPolling);
  EXPECT_FALSE(EntryExists());
  // Unticked again: the entry that is no longer there counts as deleted.
  EXPECT_TRUE(StoreSystemSettings(settings_, dir_.path(), edited, {}).startupEntryWritten);
}

TEST_F(SystemSettingsEditingTest, WhatTheScreenDoesNotShowStaysAsStored) {
  // This copy is taken before the login changes firstLogin, as when a screen stays open meanwhile.
  // Storing it must bring over alertType without putting the older firstLogin back.
  SystemConfig edited = settings_.Lock()->system;
  settings_.Lock()->system.firstLogin = false;  // a login meanwhile
  edited.alertType = 3;
  static_cast<void>(StoreSystemSettings(settings_, dir_.path(), edited, {}));  // only the record
  EXPECT_FALSE(settings_.Lock()->system.firstLogin);
  EXPECT_EQ(settings_.Lock()->system.alertType, 3);
}

}  // namespace
}  // namespace orv
