// The service-state word: combined changes in one step, recomputation from
// the active status, no lost bits between threads, and the change note.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "events/ServiceState.h"

namespace orv {
namespace {

// Change takes the bits to clear first and the bits to set second. Bits named in neither stay,
// which is why kNoActiveAccount, present from construction, survives the swap of two working bits
// for kPausedByUser.
TEST(ServiceStateTest, StartsWithoutAnActiveAccountAndChangesInOneStep) {
  ServiceState state;
  EXPECT_EQ(state.Get(), ServiceState::kNoActiveAccount);
  state.Set(ServiceState::kWorking | ServiceState::kStartedOutsideWorkingTime);
  state.Change(ServiceState::kWorking | ServiceState::kStartedOutsideWorkingTime,
               ServiceState::kPausedByUser);
  EXPECT_EQ(state.Get(), ServiceState::kNoActiveAccount | ServiceState::kPausedByUser);
}

TEST(ServiceStateTest, RecomputingOrsTheBitOfTheActiveStatusAndClearsNothing) {
  const struct {
    std::int32_t activeStatus;
    std::uint32_t bit;
  } cases[] = {{0, ServiceState::kNoActiveAccount},
               {1, ServiceState::kAccountActive},
               {2, ServiceState::kAccountStatus2},
               {7, ServiceState::kAccountActive}};
  for (const auto& c : cases) {
    ServiceState state;
    // Reset drops the initial kNoActiveAccount. Recompute clears nothing, so that bit would
    // otherwise show up in the result for status 1, 2 and 7 as well.
    state.Reset(ServiceState::kWorking);
    EXPECT_EQ(state.Recompute(c.activeStatus), ServiceState::kWorking | c.bit) << c.activeStatus;
  }
}

// Threads that each set and clear bits of their own never lose another's.
TEST(ServiceStateTest, ChangesFromSeveralThreadsLoseNoBit) {
  ServiceState state;
  state.Reset(0);
  const std::uint32_t bits[] = {ServiceState::kWorking, ServiceState::kNetworkFailure,
                                ServiceState::kOutsideWorkingTime, ServiceState::kPausedByUser};
  std::vector<std::thread> threads;
  for (const std::uint32_t bit : bits) {
    threads.emplace_back([&state, bit] {
      for (int i = 0; i < 10000; ++i) {
        state.Set(bit);
        state.Change(bit, 0);
      }
      // Each loop ends with the bit cleared, so this last Set decides the final word. If one
      // thread wrote back a word read before another's final Set, that bit would be missing below.
      state.Set(bit);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(state.Get(), ServiceState::kWorking | ServiceState::kNetworkFailure |
                             ServiceState::kOutsideWorkingTime | ServiceState::kPausedByUser);
}

TEST(ServiceStateTest, TheNoteComesOnlyWhenTheWordChanges) {
  std::atomic<int> notes{0};
  ServiceState state([&] { ++notes; });
  // These five calls leave the word as it was: the bit is already set, kWorking is already clear,
  // and status 0 ORs in the bit that is there.
  state.Set(ServiceState::kNoActiveAccount);
  state.Clear(ServiceState::kWorking);
  state.Change(ServiceState::kWorking, 0);
  state.Recompute(0);
  state.Reset(ServiceState::kNoActiveAccount);
  EXPECT_EQ(notes, 0);
  state.Set(ServiceState::kWorking);
  // Clearing one bit and setting another is a single step, so it gives one note, not two.
  state.Change(ServiceState::kWorking, ServiceState::kPausedByUser);
  state.Recompute(1);
  state.Clear(ServiceState::kPausedByUser);
  state.Reset(0);
  EXPECT_EQ(notes, 5);
}

}  // namespace
}  // namespace orv
