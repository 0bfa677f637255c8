#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "base/Log.h"
#include "config/PasswordCodec.h"
#include "config/RssCatalogue.h"
#include "config/SettingsFiles.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/config/ConfigTestFiles.h"

namespace orv {
namespace {

using test::Exists;
using test::Inode;
using test::ReadFile;
using test::WriteFile;

// The catalogue is left out because it follows other rules: it is neither created on a first start
// nor replaced when broken. The loops and inode arrays below use a literal 5, so they must change
// together with this list.
constexpr const char* kSettingsFiles[] = {kConfigFile, kFilterFile, kFolderFile, kLocalFile,
                                          kStatisticFile};

class StartupReadTest : public ::testing::Test {
 protected:
  // All six files with values a user would not want to lose.
  void WriteUserFiles() {
    SettingsData data;
    data.user.userName = "李四";
    data.user.password = "my-password";
    data.filters = {{"f1", 1, "spam@example.com"}};
    data.folders = {{"d1", "归档", 1, ""}};
    data.statistics.fluxIn = 4096;
    data.imsi = "460009";
    ASSERT_EQ(data.catalogue->ReplaceRootWithDefault(), S_OK);
    ASSERT_EQ(SaveConfig(dir_.path(), data), S_OK);
    ASSERT_EQ(SaveFilter(dir_.path(), data), S_OK);
    ASSERT_EQ(SaveFolder(dir_.path(), data), S_OK);
    ASSERT_EQ(SaveLocal(dir_.path(), data), S_OK);
    ASSERT_EQ(SaveStatistic(dir_.path(), data), S_OK);
    ASSERT_EQ(SaveCatalogue(dir_.path(), data), S_OK);
  }
  std::string Log() const { return ReadFile(dir_.File("log.txt")); }

  test::TempDir dir_;
  // Must stay below dir_: its initializer uses the path, and members are destroyed in reverse
  // order, so the log scope ends before the directory object does.
  test::LogScope log_{dir_.path()};
  SettingsData data_;
};

TEST_F(StartupReadTest, FirstStartWritesTheFiveSettingsFilesButNoCatalogue) {
  StartupRead(dir_.path(), data_);
  for (const char* name : kSettingsFiles) EXPECT_TRUE(Exists(dir_.File(name))) << name;
  EXPECT_FALSE(Exists(dir_.File(kCatalogueFile)));
  EXPECT_NE(ReadFile(dir_.File(kConfigFile)).find("<account/>"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_.File(kFilterFile)), "<filter/>\n");
  EXPECT_EQ(ReadFile(dir_.File(kFolderFile)), "<folder/>\n");
  EXPECT_EQ(ReadFile(dir_.File(kStatisticFile)),
            "<statistic fluxIn=\"0\" fluxOut=\"0\" mailIn=\"0\" mailOut=\"0\"/>\n");
  EXPECT_TRUE(data_.catalogue->Empty());
  EXPECT_FALSE(Exists(dir_.File("log.txt")));  // nothing to report
}

TEST_F(StartupReadTest, GoodFilesAreReadAndNoneIsRewritten) {
  WriteUserFiles();
  ino_t before[5];
  for (int i = 0; i < 5; ++i) before[i] = Inode(dir_.File(kSettingsFiles[i]));
  StartupRead(dir_.path(), data_);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Inode(dir_.File(kSettingsFiles[i])), before[i]);
  EXPECT_EQ(data_.user.userName, "李四");
  EXPECT_EQ(data_.user.password, "my-password");
  EXPECT_EQ(data_.filters.size(), 1u);
  EXPECT_EQ(data_.folders.size(), 1u);
  EXPECT_EQ(data_.statistics.fluxIn, 4096u);
  EXPECT_EQ(data_.imsi, "460009");
  EXPECT_FALSE(data_.catalogue->Empty());
}

struct BrokenCase {
  const char* file;
  std::string content;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. The cut to 24
// characters keeps the case with megabytes of content readable.
void PrintTo(const BrokenCase& c, std::ostream* out) {
  *out << c.file << " holding \"" << c.content.substr(0, 24) << "\"";
}

class BrokenFileTest : public StartupReadTest, public ::testing::WithParamInterface<BrokenCase> {};

// A broken file is kept as NAME.broken, is replaced by a fresh file (except
// the catalogue), and no other file is touched: a broken config.xml must not
// cost the user the filters in filter.xml.
TEST_P(BrokenFileTest, IsKeptAsideAndNoOtherFileIsRewritten) {
  const BrokenCase& c = GetParam();
  WriteUserFiles();
  WriteFile(dir_.File(c.file), c.content);
  // Taken after the broken content is in place, so that the test's own write cannot be mistaken
  // for a rewrite by StartupRead.
  ino_t before[5];
  for (int i = 0; i < 5; ++i) before[i] = Inode(dir_.File(kSettingsFiles[i]));

  StartupRead(dir_.path(), data_);

  const std::string kept = dir_.File(std::string(c.file) + ".broken");
  EXPECT_EQ(ReadFile(kept), c.content);
  for (int i = 0; i < 5; ++i) {
    // Comparing as std::string compares the text, not the pointers. For the catalogue case no name
    // matches, so all five settings files must keep their inodes.
    if (std::string(kSettingsFiles[i]) == c.file) {
      EXPECT_TRUE(Exists(dir_.File(c.file)));
      // For the empty config.xml this means that the fresh file must have content.
      EXPECT_NE(ReadFile(dir_.File(c.file)), c.content);
    } else {
      EXPECT_EQ(Inode(dir_.File(kSettingsFiles[i])), before[i]) << kSettingsFiles[i];
    }
  }
  if (std::string(c.file) == kCatalogueFile) {
    EXPECT_FALSE(Exists(dir_.File(kCatalogueFile)));
  }
  if (std::string(c.file) != kFilterFile) {
    EXPECT_EQ(data_.filters.size(), 1u);
  }
  const std::string log = Log();
  // One broken file gives exactly one line, so the good files and the fresh replacement must add
  // nothing to the log.
  EXPECT_EQ(test::CountLines(log), 1);
  EXPECT_NE(log.find(std::string(c.file) + ".broken"), std::string::npos);
}

// The tags match, so this case rests on size and not on a syntax error: 5 * 1,048,576 spaces plus
// 17 bytes of tags make 5,242,897 bytes.
std::string Oversized() { return "<config>" + std::string(5 * 1024 * 1024, ' ') + "</config>"; }

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFileTest,
    ::testing::Values(BrokenCase{kConfigFile, "this is not XML"},
                      BrokenCase{kConfigFile, "<config><user><username>x</user>"},
                      BrokenCase{kConfigFile, ""}, BrokenCase{kConfigFile, Oversized()},
                      BrokenCase{kFilterFile, "<!-- no root -->"},
                      BrokenCase{kFolderFile, "<folder>"}, BrokenCase{kLocalFile, "\x01\x02"},
                      BrokenCase{kStatisticFile, "<statistic fluxIn=\"1>"},
                      BrokenCase{kCatalogueFile, "<rss><rss></rss>"}));

TEST_F(StartupReadTest, AnOlderBrokenCopyIsReplacedByTheNewOne) {
  WriteFile(dir_.File("config.xml.broken"), "older");
  WriteFile(dir_.File(kConfigFile), "newer");
  StartupRead(dir_.path(), data_);
  EXPECT_EQ(ReadFile(dir_.File("config.xml.broken")), "newer");
}

TEST_F(StartupReadTest, ABrokenFileThatCannotBeSetAsideIsNotOverwritten) {
  // A directory in the way makes the rename fail.
  std::filesystem::create_directories(dir_.File("config.xml.broken/inside"));
  WriteFile(dir_.File(kConfigFile), "<config><user>");
  StartupRead(dir_.path(), data_);
  // With no place to keep the broken content, a fresh config.xml would destroy its only copy.
  EXPECT_EQ(ReadFile(dir_.File(kConfigFile)), "<config><user>");
  EXPECT_NE(Log().find("could not be set aside: config.xml"), std::string::npos);
}

TEST_F(StartupReadTest, ALeftoverTemporaryFileDoesNotDisturbTheRead) {
  WriteUserFiles();
  WriteFile(dir_.File("config.xml.tmp-x1Y2z3"), "<config><user><username>half");
  StartupRead(dir_.path(), data_);
  EXPECT_EQ(data_.user.userName, "李四");
  EXPECT_FALSE(Exists(dir_.File("config.xml.broken")));
}

TEST_F(StartupReadTest, NoPasswordReachesTheLog) {
  const std::string password = "Sup3r-Secret";
  SettingsData data;
  data.user.password = password;
  data.accounts.resize(1);
  data.accounts[0].password = password;
  ASSERT_EQ(SaveConfig(dir_.path(), data), S_OK);
  const std::string good = ReadFile(dir_.File(kConfigFile));
  // Broken copies of a file holding the password, a failed save, reads.
  WriteFile(dir_.File(kConfigFile), good.substr(0, good.size() / 2));
  StartupRead(dir_.path(), data_);
  WriteFile(dir_.File(kConfigFile), good + "<trailing");
  ASSERT_FALSE(LoadConfig(dir_.path(), data_));
  EXPECT_EQ(SaveConfig(dir_.path() + "missing/", data), E_FAIL);
  const std::string log = Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.find(password), std::string::npos);
  EXPECT_EQ(log.find(EncodePassword(password)), std::string::npos);
}

}  // namespace
}  // namespace orv
