// The service log on its own: rotated by size, so that a long run keeps
// at most two files of the limit.
#include <gtest/gtest.h>

#include <string>

#include "ServiceTestSupport.h"
#include "service/base/ServiceLog.h"
#include "tests/support/ClockScope.h"
#include "tests/support/TempDir.h"

namespace orv::service::test {
namespace {

TEST(ServiceLogTest, TheFileIsRotatedBeyondItsLimit) {
  orv::test::ClockScope clock;
  orv::test::TempDir dir;
  const std::string path = dir.path() + "service.log";
  {
    ServiceLog log;
    ASSERT_TRUE(log.Open(path, false, 1000));
    // Distinct lines, so that none is left out as one of a flood.
    for (char c = 'a'; c <= 'z'; ++c) log.Info(std::string(60, c));
  }
  const std::string current = ReadFile(path);
  const std::string previous = ReadFile(path + ".1");
  EXPECT_LE(current.size(), 1000u);
  EXPECT_LE(previous.size(), 1000u);
  EXPECT_GT(previous.size(), 900u);
  EXPECT_NE(current.find(std::string(60, 'z')), std::string::npos);
  EXPECT_EQ(previous.find(std::string(60, 'z')), std::string::npos);
}

}  // namespace
}  // namespace orv::service::test
