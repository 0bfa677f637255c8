// Saves taken under the settings lock and written after it, and the
// changes of the record that make them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "config/SettingsChange.h"
#include "config/SettingsFiles.h"
#include "config/SettingsSave.h"
#include "tests/support/LockProbe.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/config/ConfigTestFiles.h"

namespace orv {
namespace {

class SettingsSaveTest : public ::testing::Test {
 protected:
  SettingsSave Take(std::initializer_list<SettingsFile> files) {
    auto locked = settings_.Lock();
    return SettingsSave::Take(dir_.path(), *locked, files);
  }
  std::string Local() { return test::ReadFile(dir_.File(kLocalFile)); }

  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  Settings settings_;
};

TEST_F(SettingsSaveTest, WritesWhatTheRecordHeldWhenTheSaveWasTaken) {
  settings_.Lock()->imsi = "first";
  SettingsSave save = Take({SettingsFile::kLocal});
  settings_.Lock()->imsi = "changed after the save was taken";
  EXPECT_EQ(save.Write(), S_OK);
  EXPECT_NE(Local().find("<imsi value=\"first\"/>"), std::string::npos) << Local();
  EXPECT_EQ(save.Write(), S_OK);  // written once; nothing more happens
  EXPECT_NE(Local().find("first"), std::string::npos);
}

// Two threads took saves of one file in turn and write them in the other
// order: the file keeps the later one.
TEST_F(SettingsSaveTest, AnOlderSaveNeverReplacesANewerOne) {
  settings_.Lock()->imsi = "older";
  SettingsSave older = Take({SettingsFile::kLocal});
  settings_.Lock()->imsi = "newer";
  SettingsSave newer = Take({SettingsFile::kLocal});
  EXPECT_EQ(newer.Write(), S_OK);
  EXPECT_EQ(older.Write(), S_OK);
  EXPECT_NE(Local().find("<imsi value=\"newer\"/>"), std::string::npos) << Local();
}

// The files of one save belong together: when config.xml cannot be
// written, local.xml is not written either.
TEST_F(SettingsSaveTest, AFileThatCannotBeWrittenStopsTheFilesAfterIt) {
  std::vector<std::string> tried;
  settings_.Lock()->saveOrder.SetFileWriter([&](const std::string& path, std::string_view, mode_t) {
    tried.push_back(path.substr(path.rfind('/') + 1));
    return STG_E_MEDIUMFULL;
  });
  SettingsSave save = Take({SettingsFile::kConfig, SettingsFile::kLocal});
  EXPECT_EQ(save.Write(), STG_E_MEDIUMFULL);
  EXPECT_EQ(tried, std::vector<std::string>{"config.xml"});
  EXPECT_NE(
      test::ReadFile(dir_.File("log.txt")).find("Settings file could not be written: config.xml"),
      std::string::npos);
}

// The change is made under the lock; the file is written once another
// thread could take the lock again, and the save's result is returned.
TEST_F(SettingsSaveTest, ChangeSettingsWritesAfterTheLockIsReleased) {
  test::LockProbe probe([this] { auto locked = settings_.Lock(); });
  settings_.Lock()->saveOrder.SetFileWriter(probe.Writer());
  const Result saved = ChangeSettings(settings_, dir_.path(), [](SettingsEdit& edit) {
    edit->imsi = "changed";
    edit.Save({SettingsFile::kLocal});
  });
  settings_.Lock()->saveOrder.SetFileWriter(nullptr);
  EXPECT_EQ(saved, S_OK);
  EXPECT_EQ(settings_.Lock()->imsi, "changed");
  EXPECT_EQ(probe.writtenFree(), std::vector<std::string>{"local.xml"});
  EXPECT_TRUE(probe.writtenHeld().empty());
}

TEST_F(SettingsSaveTest, ChangeSettingsReturnsTheCauseOfAFailedFile) {
  ASSERT_EQ(::mkdir(dir_.File(kStatisticFile).c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir_.File("statistic.xml/inside").c_str(), 0700), 0);
  const Result saved = ChangeSettings(settings_, dir_.path(), [](SettingsEdit& edit) {
    edit->statistics.mailIn = 3;
    edit.Save({SettingsFile::kStatistic});
  });
  EXPECT_EQ(saved, E_FAIL);
  EXPECT_EQ(settings_.Lock()->statistics.mailIn, 3);
  const std::string log = test::ReadFile(dir_.File("log.txt"));
  const std::string line = "Settings file could not be written: statistic.xml";
  ASSERT_NE(log.find(line), std::string::npos);
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged once";
}

TEST_F(SettingsSaveTest, AChangeThatNamesNoFileWritesNothing) {
  std::vector<std::string> tried;
  settings_.Lock()->saveOrder.SetFileWriter([&](const std::string& path, std::string_view, mode_t) {
    tried.push_back(path);
    return S_OK;
  });
  EXPECT_EQ(ChangeSettings(settings_, dir_.path(), [](SettingsEdit& edit) { edit->imsi = "x"; }),
            S_OK);
  EXPECT_TRUE(tried.empty());
}

}  // namespace
}  // namespace orv
