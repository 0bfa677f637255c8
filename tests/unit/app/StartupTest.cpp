// The program entry's pieces: the single-instance check bringing the running
// copy forward, and the autostart entry.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "app/InstanceCheck.h"
#include "app/StartupShortcut.h"
#include "events/Messages.h"
#include "platform/AtomicFile.h"
#include "tests/support/Eventually.h"
#include "tests/support/RecordingTarget.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

TEST(InstanceCheckTest, ALaterStartTapsTheRunningCopysTrayIcon) {
  test::TempDir dir;
  test::RecordingTarget mainWindow(kMainWindowClass);
  std::unique_ptr<SingleInstance> running;
  ASSERT_EQ(ClaimSingleInstance(running, dir.path()), S_OK);
  std::unique_ptr<SingleInstance> later;
  EXPECT_EQ(ClaimSingleInstance(later, dir.path()), E_ALREADY_RUNNING);
  const auto taps = mainWindow.messages(UM_TRAY_NOTIFY);
  ASSERT_EQ(taps.size(), 1u);  // sent: handled before the later start ended
  EXPECT_EQ(taps[0].wParam, 5000);
  EXPECT_EQ(taps[0].lParam, 513);
}

// Any process of the user can write to the socket; a message that would
// make the client act never reaches the main window.
TEST(InstanceCheckTest, OnlyTheTrayTapGoesThrough) {
  test::TempDir dir;
  test::RecordingTarget mainWindow(kMainWindowClass);
  std::unique_ptr<SingleInstance> running;
  ASSERT_EQ(ClaimSingleInstance(running, dir.path()), S_OK);
  for (const char* line : {"100086 0 0\n", "100091 0 0\n", "3025 5000 514\n", "3025 5000 513\n"}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, dir.File(kInstanceName).c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::write(fd, line, std::strlen(line)), static_cast<ssize_t>(std::strlen(line)));
    char answer[8];
    EXPECT_EQ(::read(fd, answer, sizeof(answer)), 3) << line;  // "ok\n" once handled
    ::close(fd);
  }
  const auto all = mainWindow.messages();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].message, UM_TRAY_NOTIFY);
}

TEST(InstanceCheckTest, WithoutARuntimeDirectoryTheCheckFails) {
  std::unique_ptr<SingleInstance> instance;
  EXPECT_EQ(ClaimSingleInstance(instance, ""), E_FAIL);
}

TEST(StartupShortcutTest, TheExecLineQuotesThePathAsDesktopEntriesDo) {
  const struct {
    const char* dir;
    const char* program;
    const char* argument;
    const char* exec;
  } cases[] = {
      {"/home/li/orvantide/", "Orvantide", "abc", "Exec=\"/home/li/orvantide/Orvantide\" \"abc\""},
      {"/home/li/orvantide/", "orvantided", "", "Exec=\"/home/li/orvantide/orvantided\""},
      {"/opt/my apps/", "orvantided", "", "Exec=\"/opt/my apps/orvantided\""},
      {"/opt/100%/", "orvantided", "", "Exec=\"/opt/100%%/orvantided\""},
      {"/opt/$x`y\"/", "orvantided", "", "Exec=\"/opt/\\\\$x\\\\`y\\\\\"/orvantided\""},
      {"/opt/a\\b/", "orvantided", "", "Exec=\"/opt/a\\\\\\\\b/orvantided\""},
      {"/home/墨隼/", "orvantided", "", "Exec=\"/home/墨隼/orvantided\""},
  };
  for (const auto& c : cases) {
    const std::string text = StartupShortcutText(c.dir, c.program, c.argument);
    EXPECT_NE(text.find(std::string("\n") + c.exec + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("[Desktop Entry]\nType=Application\n", 0), 0u);
  }
  EXPECT_EQ(StartupShortcutText("/opt/a\nb/", "orvantided", ""), "");
  EXPECT_EQ(StartupShortcutText("/opt/", "orvantided", "a\tb"), "");
}

TEST(StartupShortcutTest, TheEntryIsWrittenAndRemoved) {
  test::TempDir dir;
  const std::string folder = dir.File("config/autostart/");
  ASSERT_TRUE(CreateStartupShortcut(folder, "/home/li/orvantide/", "orvantided", ""));
  std::string content;
  ASSERT_TRUE(ReadWholeFile(folder + kStartupShortcutName, content));
  EXPECT_EQ(content, StartupShortcutText("/home/li/orvantide/", "orvantided", ""));
  EXPECT_TRUE(DeleteStartupShortcut(folder));
  EXPECT_NE(::access((folder + kStartupShortcutName).c_str(), F_OK), 0);
  EXPECT_TRUE(DeleteStartupShortcut(folder));  // nothing to remove is no failure
}

TEST(StartupShortcutTest, TheFolderFollowsXdgConfigHomeThenHome) {
  const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string config = savedConfig != nullptr ? savedConfig : "";
  ::setenv("XDG_CONFIG_HOME", "/home/li/.conf", 1);
  EXPECT_EQ(AutostartFolder(), "/home/li/.conf/autostart/");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    EXPECT_EQ(AutostartFolder(), std::string(home) + "/.config/autostart/");
  }
  if (savedConfig != nullptr) {
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace orv
