// Which power supply is the machine's battery, and what its capacity reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/AtomicFile.h"
#include "platform/Battery.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

using Attributes = std::map<std::string, std::string>;

// Stands in for the system's list of power supplies: a temporary directory with one subdirectory
// for a supply and one small file for an attribute.
class BatteryTest : public ::testing::Test {
 protected:
  void Supply(const std::string& name, const Attributes& attributes) {
    std::filesystem::create_directories(dir_.File(name));
    for (const auto& [attribute, value] : attributes) {
      // The newline imitates sysfs, whose attribute files end in one, so the reader has to take
      // "19\n" as 19. A failed assertion here leaves this helper but not the calling test.
      ASSERT_TRUE(ReplaceFileAtomically(dir_.File(name + "/" + attribute), value + "\n"));
    }
  }
  test::TempDir dir_;
};

TEST_F(BatteryTest, TheFirstBatteryOfTheMachineIsRead) {
  Supply("AC", {{"type", "Mains"}, {"online", "1"}});
  Supply("BAT0", {{"type", "Battery"}, {"capacity", "19"}, {"present", "1"}});
  Supply("BAT1", {{"type", "Battery"}, {"capacity", "80"}});
  int percent = -1;
  ASSERT_TRUE(ReadBatteryPercent(dir_.path(), percent));
  EXPECT_EQ(percent, 19);
}

TEST_F(BatteryTest, DeviceBatteriesAndAbsentBatteriesArePassedOver) {
  // Accepting BAT0 would give 0 and accepting hidpp_battery_0 would give 5, so a reading of 64
  // shows that both were passed over.
  Supply("BAT0", {{"type", "Battery"}, {"capacity", "0"}, {"present", "0"}});
  Supply("hidpp_battery_0", {{"type", "Battery"}, {"capacity", "5"}, {"scope", "Device"}});
  Supply("macsmc-battery", {{"type", "Battery"}, {"capacity", "64"}, {"scope", "System"}});
  int percent = -1;
  ASSERT_TRUE(ReadBatteryPercent(dir_.path(), percent));
  EXPECT_EQ(percent, 64);
}

TEST_F(BatteryTest, NoBatteryOrAnUnreadableCapacityGivesNoReading) {
  const struct {
    const char* name;
    Attributes attributes;
  } cases[] = {
      {"mains only", {{"type", "Mains"}, {"capacity", "50"}}},
      {"no capacity", {{"type", "Battery"}}},
      {"not a number", {{"type", "Battery"}, {"capacity", "full"}}},
      {"trailing text", {{"type", "Battery"}, {"capacity", "50%"}}},
      {"above 100", {{"type", "Battery"}, {"capacity", "101"}}},
      {"negative", {{"type", "Battery"}, {"capacity", "-1"}}},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case keeps the attributes of an earlier case from being read in a
    // later one.
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("PS"));
    for (const auto& [attribute, value] : c.attributes) {
      ASSERT_TRUE(ReplaceFileAtomically(dir.File("PS/" + attribute), value + "\n"));
    }
    int percent = -1;
    EXPECT_FALSE(ReadBatteryPercent(dir.path(), percent)) << c.name;
    // A failed read must leave the caller's value alone, even when the file holds a number, such
    // as 101.
    EXPECT_EQ(percent, -1) << c.name;
  }
  int percent = -1;
  EXPECT_FALSE(ReadBatteryPercent(dir_.File("missing/"), percent));
}

}  // namespace
}  // namespace orv
