#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ClientCore.h"
#include "tests/support/LockProbe.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

// The engine timer's statistics save is printed under the settings lock
// and written after it, so a screen that reads a setting meanwhile does not
// wait for the disk.
TEST(ClientCoreTest, TheTimersStatisticsSaveWritesWithoutTheSettingsLock) {
  test::TempDir dir;
  test::LogScope log(dir.path());
  ClientCoreOptions options;
  options.programDirectory = dir.path();
  std::unique_ptr<ClientCore> core;
  ASSERT_EQ(ClientCore::Create(std::move(options), core), S_OK);
  Settings& settings = core->settings();
  test::LockProbe probe([&] { auto locked = settings.Lock(); });
  settings.Lock()->saveOrder.SetFileWriter(probe.Writer());
  core->engine().OnTimer();  // not started: it posts nothing, it saves
  settings.Lock()->saveOrder.SetFileWriter(nullptr);
  EXPECT_EQ(probe.writtenFree(), std::vector<std::string>{"statistic.xml"});
  EXPECT_TRUE(probe.writtenHeld().empty());
}

}  // namespace
}  // namespace orv
