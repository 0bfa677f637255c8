#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/ProgramDirectory.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

TEST(AtomicFileTest, ReplacesTheWholeFileWithTheGivenMode) {
  test::TempDir dir;
  const std::string path = dir.File("config.xml");
  ASSERT_TRUE(ReplaceFileAtomically(path, "first version, rather long", 0600));
  // The second text is shorter, so bytes left over from the first would show in the comparison.
  ASSERT_TRUE(ReplaceFileAtomically(path, "second", 0600));
  std::string content;
  ASSERT_TRUE(ReadWholeFile(path, content));
  EXPECT_EQ(content, "second");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing but the file itself is left in the directory.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(AtomicFileTest, AFailedReplacementReportsFailure) {
  test::TempDir dir;
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("no-such-folder/local.xml"), "lost"));
  // A directory in the file's place cannot be replaced; it stays as it was.
  std::filesystem::create_directory(dir.File("statistic.xml"));
  std::ofstream(dir.File("statistic.xml/inside")) << "x";
  EXPECT_FALSE(ReplaceFileAtomically(dir.File("statistic.xml"), "lost"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("statistic.xml")));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  // The iterator does not descend, so the one entry is statistic.xml itself and the file inside it
  // is not counted.
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

// A replacement killed between creating its temporary file and the rename
// leaves NAME.tmp-XXXXXX; only such names of the files asked for go.
TEST(AtomicFileTest, LeftoversOfStoppedReplacementsAreRemovedAndNothingElse) {
  test::TempDir dir;
  const std::vector<std::string> ours = {"local.xml.tmp-a1B2c3", "config.xml.tmp-ZZZZZZ"};
  const std::vector<std::string> others = {"local.xml",
                                           "local.xml.tmp-a1B2c",
                                           "local.xml.tmp-a1B2c3d",
                                           "local.xml.tmp-a1.2c3",
                                           "notes.xml.tmp-a1B2c3",
                                           "local.xml.tmp_a1B2c3",
                                           "xlocal.xml.tmp-a1B2c3",
                                           "local.xml.tmp-a1B2c3~"};
  for (const std::string& name : ours) std::ofstream(dir.File(name)) << "<local>half";
  for (const std::string& name : others) std::ofstream(dir.File(name)) << "kept";
  std::filesystem::create_directory(dir.File("config.xml.tmp-dir123"));
  EXPECT_EQ(RemoveLeftoverTemporaryFiles(dir.path(), {"local.xml", "config.xml"}),
            (std::vector<std::string>{"config.xml.tmp-ZZZZZZ", "local.xml.tmp-a1B2c3"}));
  for (const std::string& name : ours)
    EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
  for (const std::string& name : others)
    EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("config.xml.tmp-dir123")));
  EXPECT_TRUE(RemoveLeftoverTemporaryFiles(dir.File("missing/"), {"local.xml"}).empty());
}

TEST(AtomicFileTest, ReadingRefusesMissingAndOversizedFiles) {
  test::TempDir dir;
  std::string content = "unchanged";
  EXPECT_FALSE(ReadWholeFile(dir.File("missing"), content));
  std::ofstream(dir.File("big")) << std::string(100, 'x');
  // The limit is inclusive: 100 bytes fail against 99 and pass against 100.
  EXPECT_FALSE(ReadWholeFile(dir.File("big"), content, 99));
  EXPECT_EQ(content, "unchanged");
  EXPECT_TRUE(ReadWholeFile(dir.File("big"), content, 100));
  EXPECT_EQ(content.size(), 100u);
}

TEST(ProgramDirectoryTest, IsTheDirectoryOfTheRunningExecutable) {
  const std::string directory = ProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '/');
  // Holds while the test program is built under this name. The path is joined without a slash
  // because the directory ends in one.
  EXPECT_TRUE(std::filesystem::exists(directory + "unit_platform_tests"));
}

TEST(ProgramDirectoryTest, AnInstalledProgramKeepsItsFilesInTheUsersDataFolder) {
  test::TempDir dir;
  const std::string bin = dir.File("usr/bin/");
  std::filesystem::create_directories(bin);
  const std::string data = dir.File("data/");
  const std::string home = dir.File("home/");
  const struct {
    const char* dataHome;
    std::string expected;
  } cases[] = {
      {data.c_str(), data + "orvantide/"},
      // A relative $XDG_DATA_HOME is ignored, as the base directory rules say.
      {"relative/share", home + ".local/share/orvantide/"},
      {nullptr, home + ".local/share/orvantide/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseProgramDirectory(bin, bin, c.dataHome, home.c_str()), c.expected);
    struct stat info {};
    ASSERT_EQ(::stat(c.expected.c_str(), &info), 0) << c.expected;
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // The second start finds the folder the first one made.
    EXPECT_EQ(ChooseProgramDirectory(bin, bin, c.dataHome, home.c_str()), c.expected);
  }
  // A program elsewhere keeps its files beside itself.
  EXPECT_EQ(ChooseProgramDirectory(dir.path(), bin, data.c_str(), home.c_str()), dir.path());
}

TEST(ProgramDirectoryTest, AnUnwritableOrUnknownDirectoryGivesTheDataFolderOrNothing) {
  test::TempDir dir;
  const std::string missing = dir.File("no-such-folder/");
  const std::string home = dir.File("home/");
  EXPECT_EQ(ChooseProgramDirectory(missing, "/usr/bin/", nullptr, home.c_str()),
            home + ".local/share/orvantide/");
  EXPECT_EQ(ChooseProgramDirectory("", "/usr/bin/", nullptr, home.c_str()),
            home + ".local/share/orvantide/");
  // Without a home there is no data folder to fall back on.
  EXPECT_EQ(ChooseProgramDirectory(missing, "/usr/bin/", nullptr, nullptr), "");
  // A data folder that cannot be made (a file in its place) gives nothing.
  std::ofstream(dir.File("file")) << "x";
  EXPECT_EQ(ChooseProgramDirectory(missing, "/usr/bin/", dir.File("file").c_str(), nullptr), "");
}

TEST(ProgramDirectoryTest, TheInstalledDataIsInShareBesideTheProgramsFolder) {
  const std::string executable = ExecutableDirectory();
  ASSERT_FALSE(executable.empty());
  const auto parent = std::filesystem::path(executable).parent_path().parent_path();
  EXPECT_EQ(InstalledDataDirectory(), (parent / "share/orvantide/").string());
}

}  // namespace
}  // namespace orv
