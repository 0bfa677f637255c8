// Password guessing and mass registration against the in-process service on
// the manual clock: a growing wait after a few wrong passwords, per user
// name and per address, a lock-out logged once, the right password refused
// meanwhile; registrations per address the same; hashing on threads of its
// own, so that a request that does not hash never waits behind one.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "ServiceFixture.h"
#include "service/base/ServiceCodes.h"
#include "tests/support/Eventually.h"

namespace orv::service::test {
namespace {

class GuessingTest : public ServiceFixture {
 protected:
  std::size_t LogCount(const std::string& text) const {
    const std::string log = Log();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
      ++count;
    }
    return count;
  }
};

TEST_F(GuessingTest, WrongPasswordsMakeTheUserWaitLongerAndThenLockItOut) {
  Register("alice_01");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Login("alice_01", "guess-" + std::to_string(i)), E_WRONG_PASSWORD);
  // The fourth wrong password costs a second, the next two, four, ...
  std::int64_t wait = 1000;
  for (int failures = 4; failures < 10; ++failures, wait *= 2) {
    EXPECT_EQ(Login("alice_01", "secret"), kErrorTooManyAttempts) << failures;
    clock_->Advance(wait - 1);
    EXPECT_EQ(Login("alice_01", "secret"), kErrorTooManyAttempts) << failures;
    clock_->Advance(1);
    EXPECT_EQ(Login("alice_01", "guess"), E_WRONG_PASSWORD) << failures;
  }
  EXPECT_EQ(LogCount("locked out"), 1u);
  clock_->Advance(15 * 60000 - 1);
  EXPECT_EQ(Login("alice_01", "secret"), kErrorTooManyAttempts) << "the right one too";
  EXPECT_EQ(LogCount("locked out"), 1u) << "logged once";
  clock_->Advance(1);
  EXPECT_EQ(Login("alice_01", "secret"), S_OK);
}

TEST_F(GuessingTest, WrongPasswordsFromOneAddressSlowEveryNameItTries) {
  Register("alice_01");
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(Login("nobody_" + std::to_string(i), "guess"), E_UNKNOWN_USER) << i;
  }
  EXPECT_EQ(Login("alice_01", "secret"), kErrorTooManyAttempts);
  clock_->Advance(1000);
  EXPECT_EQ(Login("alice_01", "secret"), S_OK);
}

TEST_F(GuessingTest, RegistrationsFromOneAddressWaitLongerAfterAFew) {
  for (int i = 0; i < 6; ++i) Register("user_" + std::to_string(100 + i));
  Exchange refused;
  Call("Register", {{"username", "user_200"}, {"password", "secret"}, {"partnerid ", "0"}}, "",
       refused);
  EXPECT_EQ(refused.response.result, kErrorTooManyAttempts);
  clock_->Advance(10000);
  Register("user_200");
}

// Holds every hash until released, counting those under way.
class HeldHasher final : public IPasswordHasher {
 public:
  Result Hash(std::string_view password, int iterations, PasswordHash& out) override {
    Hold();
    return Pbkdf2Hasher().Hash(password, iterations, out);
  }
  bool Verify(std::string_view password, const PasswordHash& stored) override {
    Hold();
    return Pbkdf2Hasher().Verify(password, stored);
  }
  void Release() {
    std::lock_guard<std::mutex> guard(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::atomic<int> running{0};

 private:
  void Hold() {
    ++running;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
    --running;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

TEST_F(GuessingTest, HashesRunTwoAtATimeAndRequestsWithASessionDoNotWaitBehindThem) {
  const std::string session = Register("alice_01");
  HeldHasher hasher;
  ServiceOptions options = Options();
  options.passwordHasher = &hasher;
  Start(options);
  auto first = std::async(std::launch::async, [&] { return Login("alice_01", "secret"); });
  auto second = std::async(std::launch::async, [&] { return Login("alice_01", "guess"); });
  ASSERT_TRUE(orv::test::Eventually([&] { return hasher.running == 2; }));
  // Both logins hold the workers without a session and every hashing
  // thread: a password change is refused at once, a Noop answered.
  EXPECT_EQ(UpdatePassword(session, "n3w-pass"), kErrorTooManyAttempts);
  EXPECT_EQ(Noop(session), S_OK);
  EXPECT_EQ(Noop(session), S_OK);
  hasher.Release();
  EXPECT_EQ(first.get(), S_OK);
  EXPECT_EQ(second.get(), E_WRONG_PASSWORD);
}

}  // namespace
}  // namespace orv::service::test

namespace orv::service::test {
namespace {

TEST(AttemptThrottleTest, KeepsAtMostItsKeysDroppingTheStalestFirst) {
  orv::test::ClockScope clock;
  AttemptThrottle throttle(ThrottlePolicy{0, 1000, 1000, 100, 1000, 60000, 2});
  for (const char* key : {"a", "b", "c"}) {
    EXPECT_FALSE(throttle.Failed(key));
    clock->Advance(10);
  }
  EXPECT_EQ(throttle.WaitMs("a"), 0);
  EXPECT_EQ(throttle.WaitMs("b"), 980);
  EXPECT_EQ(throttle.WaitMs("c"), 990);
  throttle.Succeeded("b");
  EXPECT_EQ(throttle.WaitMs("b"), 0);
}

}  // namespace
}  // namespace orv::service::test
