// The program entry's single-instance check bringing the running copy
// forward.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "app/InstanceCheck.h"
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

}  // namespace
}  // namespace orv
