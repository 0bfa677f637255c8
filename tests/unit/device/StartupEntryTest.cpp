// The autostart entry: which folder it goes into, what it says, removal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "device/StartupEntry.h"
#include "platform/AtomicFile.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Points HOME and XDG_CONFIG_HOME into a temporary directory for one test.
class StartupEntryTest : public ::testing::Test {
 protected:
  // The old values are saved before they are overwritten. Neither new folder is created here, so
  // each test decides which autostart folders exist.
  void SetUp() override {
    Save("HOME", home_);
    Save("XDG_CONFIG_HOME", config_);
    ::setenv("HOME", (dir_.path() + "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_.path() + "xdg").c_str(), 1);
  }
  void TearDown() override {
    Restore("HOME", home_);
    Restore("XDG_CONFIG_HOME", config_);
  }

  std::string XdgFolder() const { return dir_.path() + "xdg/autostart/"; }
  std::string HomeFolder() const { return dir_.path() + "home/.config/autostart/"; }
  // The marker tells a file that cannot be read from one that is empty.
  static std::string Read(const std::string& path) {
    std::string content;
    return ReadWholeFile(path, content) ? content : "<none>";
  }

  test::TempDir dir_;

 private:
  // Copies the value, since the pointer from getenv need not survive the setenv that follows. An
  // unset variable leaves the slot empty, and Restore then unsets it instead of setting it to an
  // empty string.
  static void Save(const char* name, std::optional<std::string>& slot) {
    const char* value = std::getenv(name);
    if (value != nullptr) slot = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& slot) {
    if (slot) {
      ::setenv(name, slot->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> home_;
  std::optional<std::string> config_;
};

TEST_F(StartupEntryTest, TheEntryStartsTheProgramHiddenFromItsDirectory) {
  fs::create_directories(XdgFolder());
  ASSERT_TRUE(CreateStartupShortcut("/opt/orvantide/"));
  EXPECT_EQ(Read(XdgFolder() + "Orvantide.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=墨隼\n"
            "Exec=\"/opt/orvantide/Orvantide\" \"abc\"\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

TEST_F(StartupEntryTest, TheFirstExistingFolderIsUsed) {
  fs::create_directories(HomeFolder());
  // Only the second candidate exists at this point, so it is found; once the XDG folder exists
  // too, that one wins.
  EXPECT_EQ(FindStartupFolder(), HomeFolder());
  fs::create_directories(XdgFolder());
  EXPECT_EQ(FindStartupFolder(), XdgFolder());
  ASSERT_TRUE(CreateStartupShortcut("/opt/orvantide/"));
  EXPECT_TRUE(fs::exists(XdgFolder() + "Orvantide.desktop"));
  EXPECT_FALSE(fs::exists(HomeFolder() + "Orvantide.desktop"));
}

TEST_F(StartupEntryTest, WithoutAnyFolderTheFirstCandidateIsMade) {
  // An empty result means that no candidate exists. Creating the shortcut must then make the
  // folder itself, parents included.
  EXPECT_EQ(FindStartupFolder(), "");
  ASSERT_TRUE(CreateStartupShortcut("/opt/orvantide/"));
  EXPECT_TRUE(fs::exists(XdgFolder() + "Orvantide.desktop"));
  struct stat info {};
  ASSERT_EQ(::stat((dir_.path() + "xdg").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode. The parent made on the way must be open to its
  // owner only.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(StartupEntryTest, AnEmptyConfigHomeFallsBackToTheHomeFolder) {
  ::setenv("XDG_CONFIG_HOME", "", 1);
  // An empty variable counts as unset. Taken literally, it would give a candidate path starting at
  // the root.
  EXPECT_EQ(StartupFolderCandidates(), std::vector<std::string>{HomeFolder()});
}

TEST_F(StartupEntryTest, SpecialCharactersOfTheDirectoryAreQuoted) {
  std::string text;
  ASSERT_TRUE(StartupEntryText("/home/a b/\"q\"$x`y\\z%/", text));
  // Two layers of escaping add up. Quoting the argument puts a backslash before a quote, dollar
  // sign, backtick or backslash, and the desktop file's string rules then double each backslash.
  // So a quote ends up behind two backslashes, and one backslash becomes four. A percent sign is
  // doubled because it starts a field code in Exec.
  EXPECT_NE(
      text.find("Exec=\"/home/a b/\\\\\"q\\\\\"\\\\$x\\\\`y\\\\\\\\z%%/Orvantide\" \"abc\"\n"),
      std::string::npos)
      << text;
  // A newline would end the Exec line and turn the rest of the path into a key of its own, so the
  // text is refused. A tab is refused too.
  EXPECT_FALSE(StartupEntryText("/home/a\nX-Evil=1/", text));
  EXPECT_FALSE(CreateStartupShortcut("/home/a\tb/"));
}

// The Qt program's entry passes "abc" (its window starts hidden); the
// client without a window starts without an argument.
TEST_F(StartupEntryTest, TheExecLineQuotesProgramAndArgumentAsDesktopEntriesDo) {
  // An empty program initializer takes the defaults, Orvantide with "abc". An empty argument must
  // leave nothing after the program, not even a pair of quotes.
  const struct {
    const char* dir;
    StartupProgram program;
    const char* exec;
  } cases[] = {
      {"/home/li/orvantide/", {}, "Exec=\"/home/li/orvantide/Orvantide\" \"abc\""},
      {"/home/li/orvantide/", {"orvantided", ""}, "Exec=\"/home/li/orvantide/orvantided\""},
      {"/opt/my apps/", {"orvantided", ""}, "Exec=\"/opt/my apps/orvantided\""},
      {"/opt/100%/", {"orvantided", ""}, "Exec=\"/opt/100%%/orvantided\""},
      {"/opt/$x`y\"/", {"orvantided", ""}, "Exec=\"/opt/\\\\$x\\\\`y\\\\\"/orvantided\""},
      {"/opt/a\\b/", {"orvantided", ""}, "Exec=\"/opt/a\\\\\\\\b/orvantided\""},
      {"/home/墨隼/", {"orvantided", ""}, "Exec=\"/home/墨隼/orvantided\""},
      {"/opt/", {"Orvantide", "a b"}, "Exec=\"/opt/Orvantide\" \"a b\""},
  };
  for (const auto& c : cases) {
    std::string text;
    ASSERT_TRUE(StartupEntryText(c.dir, text, c.program)) << c.dir;
    // The newlines on both sides make this match a whole line, so an extra argument at its end
    // would fail.
    EXPECT_NE(text.find(std::string("\n") + c.exec + "\n"), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
  }
  std::string text;
  // The argument is held to the same rule as the directory: a control character makes the call
  // fail.
  EXPECT_FALSE(StartupEntryText("/opt/", text, {"orvantided", "a\tb"}));
}

TEST_F(StartupEntryTest, TheHeadlessEntryIsWrittenWhereItIsLookedFor) {
  EXPECT_EQ(StartupShortcutFolder(), XdgFolder());  // none exists yet: the first candidate
  ASSERT_TRUE(CreateStartupShortcut("/home/li/orvantide/", {"orvantided", ""}));
  std::string expected;
  ASSERT_TRUE(StartupEntryText("/home/li/orvantide/", expected, {"orvantided", ""}));
  EXPECT_EQ(Read(StartupShortcutFolder() + kStartupEntryName), expected);
  // The two lookups agree only once the folder exists; before that, FindStartupFolder would give
  // an empty string here.
  EXPECT_EQ(StartupShortcutFolder(), FindStartupFolder());
}

TEST_F(StartupEntryTest, DeletingRemovesTheEntry) {
  // A missing entry counts as success, so the deletion can be repeated.
  EXPECT_TRUE(DeleteStartupShortcut());  // nothing there yet
  ASSERT_TRUE(CreateStartupShortcut("/opt/orvantide/"));
  EXPECT_TRUE(DeleteStartupShortcut());
  EXPECT_FALSE(fs::exists(XdgFolder() + "Orvantide.desktop"));
  EXPECT_TRUE(DeleteStartupShortcut());
}

}  // namespace
}  // namespace orv
