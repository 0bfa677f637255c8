// Saves taken under the settings lock and written after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "config/SettingsFiles.h"
#include "config/SettingsSave.h"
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
  EXPECT_TRUE(save.Write());
  EXPECT_NE(Local().find("<imsi value=\"first\"/>"), std::string::npos) << Local();
  EXPECT_TRUE(save.Write());  // written once; nothing more happens
  EXPECT_NE(Local().find("first"), std::string::npos);
}

// Two threads took saves of one file in turn and write them in the other
// order: the file keeps the later one.
TEST_F(SettingsSaveTest, AnOlderSaveNeverReplacesANewerOne) {
  settings_.Lock()->imsi = "older";
  SettingsSave older = Take({SettingsFile::kLocal});
  settings_.Lock()->imsi = "newer";
  SettingsSave newer = Take({SettingsFile::kLocal});
  EXPECT_TRUE(newer.Write());
  EXPECT_TRUE(older.Write());
  EXPECT_NE(Local().find("<imsi value=\"newer\"/>"), std::string::npos) << Local();
}

// The files of one save belong together: when config.xml cannot be
// written, local.xml is not written either.
TEST_F(SettingsSaveTest, AFileThatCannotBeWrittenStopsTheFilesAfterIt) {
  std::vector<std::string> tried;
  settings_.Lock()->saveOrder.SetFileWriter([&](const std::string& path, std::string_view, mode_t) {
    tried.push_back(path.substr(path.rfind('/') + 1));
    return false;  // the disk is full
  });
  SettingsSave save = Take({SettingsFile::kConfig, SettingsFile::kLocal});
  EXPECT_FALSE(save.Write());
  EXPECT_EQ(tried, std::vector<std::string>{"config.xml"});
  EXPECT_NE(
      test::ReadFile(dir_.File("log.txt")).find("Settings file could not be written: config.xml"),
      std::string::npos);
}

}  // namespace
}  // namespace orv
