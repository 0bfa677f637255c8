/*
 * Checks that CEMutex belongs to a thread, can be locked again by its holder and gives up after a
 * timeout. Attempts by others run on a second thread, because the holder's own would succeed.
 * Their results come back through an atomic that starts at -1, meaning no answer yet.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/CEMutex.h"
#include "tests/support/ClockScope.h"

namespace orv {
namespace {

TEST(CEMutexTest, TheHolderMayLockAgainAndMustUnlockAsOften) {
  CEMutex mutex;
  ASSERT_EQ(mutex.Create(), S_OK);
  EXPECT_EQ(mutex.Lock(-1), S_OK);
  EXPECT_EQ(mutex.Lock(0), S_OK);
  EXPECT_EQ(mutex.Unlock(), S_OK);
  std::atomic<Result> other{-1};
  std::thread([&] { other.store(mutex.Lock(0)); }).join();
  EXPECT_EQ(other.load(), WAIT_TIMEOUT_ERROR);  // still held once
  EXPECT_EQ(mutex.Unlock(), S_OK);
  std::thread([&] {
    other.store(mutex.Lock(0));
    // Unlocked on the same thread, since only the holder can release it.
    EXPECT_EQ(mutex.Unlock(), S_OK);
  }).join();
  EXPECT_EQ(other.load(), S_OK);
}

TEST(CEMutexTest, ASecondThreadTimesOutAfterTheGivenTime) {
  test::ClockScope clock;
  CEMutex mutex;
  ASSERT_EQ(mutex.Lock(-1), S_OK);
  std::atomic<Result> result{-1};
  std::thread waiter([&] { result.store(mutex.Lock(5000)); });
  // The clock may move only once the waiter is blocked; otherwise its 5000 ms could start after
  // the advance and never run out.
  ASSERT_TRUE(clock->AwaitWaiters(1));
  clock->Advance(4999);
  EXPECT_EQ(clock->Waiters(), 1);
  EXPECT_EQ(result.load(), -1);
  clock->Advance(1);
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_TIMEOUT_ERROR);
  EXPECT_EQ(mutex.Unlock(), S_OK);
}

TEST(CEMutexTest, UnlockByAThreadThatDoesNotHoldTheLockFails) {
  CEMutex mutex;
  EXPECT_EQ(mutex.Unlock(), E_FAIL);
  ASSERT_EQ(mutex.Lock(-1), S_OK);
  std::atomic<Result> result{-1};
  std::thread([&] { result.store(mutex.Unlock()); }).join();
  EXPECT_EQ(result.load(), E_FAIL);
  EXPECT_EQ(mutex.Unlock(), S_OK);
}

}  // namespace
}  // namespace orv
