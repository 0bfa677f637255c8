// The news-flash procedure: the city a stored code preselects and the
// change that is posted only when something changed.
#include <gtest/gtest.h>

#include "app/NewsFlashEditing.h"
#include "events/Events.h"

namespace orv {
namespace {

const NewsFlashSubscription* Posted(const std::unique_ptr<IEvent>& event) {
  const auto* update = dynamic_cast<const EventUpdateNewsFlash*>(event.get());
  return update != nullptr ? &update->newsFlash : nullptr;
}

TEST(NewsFlashEditingTest, AStoredCodePreselectsItsCityOrTheFirst) {
  EXPECT_EQ(kNewsFlashCityCodes.front(), "010");
  EXPECT_EQ(kNewsFlashCityCodes.back(), "886");
  EXPECT_EQ(NewsFlashCityIndex("021"), 1u);
  EXPECT_EQ(NewsFlashCityIndex("886"), 33u);
  EXPECT_EQ(NewsFlashCityIndex("999"), 0u);
  EXPECT_TRUE(IsNewsFlashCity("791"));
  EXPECT_FALSE(IsNewsFlashCity(""));
}

TEST(NewsFlashEditingTest, NothingIsPostedWhenNothingChanged) {
  const NewsFlashSubscription stored;  // weather in "010", news on
  EXPECT_EQ(ChangeNewsFlash(stored, {true, "010", true}, 1), nullptr);
  NewsFlashSubscription off = stored;
  off.weatherSubscribed = false;
  off.weatherCity = "999";
  // Weather off: the chosen city does not count and the stored code stays.
  EXPECT_EQ(ChangeNewsFlash(off, {false, "021", true}, 1), nullptr);
  const auto event = ChangeNewsFlash(off, {false, "021", false}, 1);
  ASSERT_NE(Posted(event), nullptr);
  EXPECT_EQ(Posted(event)->weatherCity, "999");
  EXPECT_FALSE(Posted(event)->newsSubscribed);
}

TEST(NewsFlashEditingTest, AChangeCarriesACopyWithTheChoice) {
  NewsFlashSubscription stored;
  stored.spare = "kept";
  const auto event = ChangeNewsFlash(stored, {true, "571", true}, 9);
  ASSERT_NE(Posted(event), nullptr);
  EXPECT_EQ(Posted(event)->weatherCity, "571");
  EXPECT_TRUE(Posted(event)->weatherSubscribed);
  EXPECT_EQ(Posted(event)->weatherIdentity, "1");
  EXPECT_EQ(Posted(event)->spare, "kept");
  EXPECT_EQ(dynamic_cast<const EventUpdateNewsFlash&>(*event).window, WindowHandle(9));
  const auto off = ChangeNewsFlash(stored, {false, "571", true}, 9);
  ASSERT_NE(Posted(off), nullptr);
  EXPECT_FALSE(Posted(off)->weatherSubscribed);
  EXPECT_EQ(Posted(off)->weatherCity, "010");
}

}  // namespace
}  // namespace orv
