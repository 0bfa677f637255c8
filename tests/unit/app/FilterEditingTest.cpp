// The sender filter procedures: their checks, events and result messages.
#include <gtest/gtest.h>

#include "app/FilterEditing.h"
#include "events/Events.h"

namespace orv {
namespace {

template <class E>
const E& EventOf(const FilterStep& step) {
  const auto* event = dynamic_cast<const E*>(step.event.get());
  EXPECT_NE(event, nullptr);
  return *event;
}

TEST(FilterEditingTest, AddingNeedsAnAddressByTheRuleAndDropsItsSpaces) {
  EXPECT_EQ(AddFilter(kBlackList, "", 7).message, FilterMessage::kAddressEmpty);
  EXPECT_EQ(AddFilter(kBlackList, "@", 7).message, FilterMessage::kAddressWrong);
  EXPECT_EQ(AddFilter(kBlackList, "spam@x", 7).message, FilterMessage::kAddressWrong);
  const FilterStep step = AddFilter(kWhiteList, " boss @work.cn", 7);
  EXPECT_EQ(step.message, FilterMessage::kNone);
  const auto& event = EventOf<EventCreateFilter>(step);
  EXPECT_EQ(event.filter.address, "boss@work.cn");
  EXPECT_EQ(event.filter.type, kWhiteList);
  EXPECT_EQ(event.window, WindowHandle(7));
}

TEST(FilterEditingTest, ModifyingKeepsTheIdentityAndTheAddressAsTyped) {
  SenderFilter entry{"12", kBlackList, "old@x.cn"};
  EXPECT_EQ(ModifyFilter(entry, kBlackList, "", 1).message, FilterMessage::kAddressWrong);
  EXPECT_EQ(ModifyFilter(entry, kBlackList, "a@b", 1).message, FilterMessage::kAddressWrong);
  const FilterStep step = ModifyFilter(entry, kWhiteList, "new @x.cn", 1);
  const auto& event = EventOf<EventUpdateFilter>(step);
  EXPECT_EQ(event.filter.identity, "12");
  EXPECT_EQ(event.filter.type, kWhiteList);
  EXPECT_EQ(event.filter.address, "new @x.cn");
}

TEST(FilterEditingTest, RemovingNeedsAChoice) {
  EXPECT_EQ(RemoveFilter(nullptr, 1).message, FilterMessage::kNoSelection);
  const SenderFilter entry{"12", kBlackList, "old@x.cn"};
  EXPECT_EQ(EventOf<EventDeleteFilter>(RemoveFilter(&entry, 1)).identity, "12");
}

TEST(FilterEditingTest, WhiteListFilteringNeedsAWhiteListEntry) {
  SettingsData settings;
  settings.sync.startTime = 480;
  settings.filters = {{"1", kBlackList, "spam@x.cn"}};
  EXPECT_EQ(ChangeFilterMode(settings, -1, 1).message, FilterMessage::kNoSelection);
  const FilterStep refused = ChangeFilterMode(settings, kWhiteList, 1);
  EXPECT_EQ(refused.message, FilterMessage::kWhiteListEmpty);
  EXPECT_EQ(refused.event, nullptr);
  // The same mode again is still posted, with the rest of the settings.
  const FilterStep same = ChangeFilterMode(settings, kNoFiltering, 1);
  EXPECT_EQ(EventOf<EventUpdateSyncConfig>(same).sync.filterType, kNoFiltering);
  EXPECT_EQ(EventOf<EventUpdateSyncConfig>(same).sync.startTime, 480);
  settings.filters.push_back({"2", kWhiteList, "boss@work.cn"});
  EXPECT_EQ(
      EventOf<EventUpdateSyncConfig>(ChangeFilterMode(settings, kWhiteList, 1)).sync.filterType,
      kWhiteList);
}

TEST(FilterEditingTest, ResultsAndTheirMessages) {
  EXPECT_EQ(FilterResultMessage(FilterOperation::kAdd, S_OK), FilterMessage::kAdded);
  EXPECT_EQ(FilterResultMessage(FilterOperation::kAdd, E_ENTRY_EXISTS), FilterMessage::kExists);
  EXPECT_EQ(FilterResultMessage(FilterOperation::kAdd, E_SOCKET_CONN), FilterMessage::kAddFailed);
  EXPECT_EQ(FilterResultMessage(FilterOperation::kChange, E_ENTRY_EXISTS),
            FilterMessage::kChangeFailed);
  EXPECT_EQ(FilterResultMessage(FilterOperation::kRemove, S_OK), FilterMessage::kRemoved);
}

}  // namespace
}  // namespace orv
