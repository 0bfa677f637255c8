// The new-mail alert: which file plays, one sound and one vibration at a
// time, the vibration's rhythm on the manual clock.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/CanberraSoundPlayer.h"
#include "device/ForceFeedbackMotor.h"
#include "device/MailAlert.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "tests/support/ClockScope.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

// What the recording player and motor saw; it outlives the alert that
// owns them, so a test reads it after the alert has joined its threads.
class Record {
 public:
  void Add(std::string step) {
    std::lock_guard<std::mutex> guard(mutex_);
    steps_.push_back(std::move(step));
    changed_.notify_all();
  }
  // Returns a copy made under the lock, because the alert's threads may still be adding steps
  // while a test compares.
  std::vector<std::string> steps() {
    std::lock_guard<std::mutex> guard(mutex_);
    return steps_;
  }
  // With a hold set, a sound keeps playing until Release.
  void Hold() {
    std::lock_guard<std::mutex> guard(mutex_);
    hold_ = true;
  }
  void Release() {
    std::lock_guard<std::mutex> guard(mutex_);
    hold_ = false;
    changed_.notify_all();
  }
  // Returns at once when no hold is set. The wait gives up the mutex, so Add and steps still work
  // while a sound is held.
  void AwaitRelease() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !hold_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hold_ = false;
  std::vector<std::string> steps_;
};

class RecordingPlayer final : public ISoundPlayer {
 public:
  explicit RecordingPlayer(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  void PlayFile(const std::string& path) override {
    record_->Add(path);
    record_->AwaitRelease();
  }
  void PlayEvent(const std::string& eventId) override {
    record_->Add("event " + eventId);
    record_->AwaitRelease();
  }

 private:
  std::shared_ptr<Record> record_;
};

class RecordingMotor final : public IVibrationMotor {
 public:
  explicit RecordingMotor(std::shared_ptr<Record> record) : record_(std::move(record)) {}
  // The step carries the clock's time, which lets a test check order and rhythm in a single
  // comparison.
  void On() override { record_->Add("on@" + std::to_string(Clock().SteadyMs())); }
  void Off() override { record_->Add("off@" + std::to_string(Clock().SteadyMs())); }

 private:
  std::shared_ptr<Record> record_;
};

// The program directory holds the built-in sound; the package's folder is
// empty unless a test puts one there.
struct Alert {
  Alert()
      : alert(std::make_unique<MailAlert>(program.path(), std::make_unique<RecordingPlayer>(sounds),
                                          std::make_unique<RecordingMotor>(motor),
                                          package.path())) {
    EXPECT_TRUE(ReplaceFileAtomically(Sound(), "RIFF"));
  }
  std::string Sound() const { return program.File("newmail.wav"); }
  test::TempDir program;
  test::TempDir package;
  std::shared_ptr<Record> sounds = std::make_shared<Record>();
  std::shared_ptr<Record> motor = std::make_shared<Record>();
  std::unique_ptr<MailAlert> alert;
};

TEST(MailAlertTest, PlaysTheChosenFileOnlyWhenACustomSoundIsSet) {
  const struct {
    AlertRequest request;
    const char* played;  // empty: the built-in sound
  } cases[] = {
      {{false, ""}, ""},
      {{false, "/home/u/ring.ogg"}, ""},
      {{true, "/home/u/ring.ogg"}, "/home/u/ring.ogg"},
      {{true, ""}, ""},
  };
  for (const auto& c : cases) {
    Alert alert;
    alert.alert->PlayAlert(c.request);
    alert.alert.reset();  // waits for the sound thread
    const std::string played = c.played[0] != '\0' ? c.played : alert.Sound();
    EXPECT_EQ(alert.sounds->steps(), std::vector<std::string>{played});
  }
}

// An installed program's directory has no sound: the package's plays, and
// without that the sound theme's new-mail event.
TEST(MailAlertTest, WithoutTheBuiltInSoundThePackagesOrTheThemesPlays) {
  for (const bool packaged : {true, false}) {
    Alert alert;
    ASSERT_TRUE(std::filesystem::remove(alert.Sound()));
    const std::string packageSound = alert.package.File("newmail.wav");
    if (packaged) {
      ASSERT_TRUE(ReplaceFileAtomically(packageSound, "RIFF"));
    }
    alert.alert->PlayAlert({});
    alert.alert.reset();
    EXPECT_EQ(alert.sounds->steps(),
              std::vector<std::string>{packaged ? packageSound : "event message-new-email"});
  }
}

TEST(MailAlertTest, ASecondAlertWhileTheSoundPlaysIsDropped) {
  Alert alert;
  alert.sounds->Hold();
  alert.alert->PlayAlert({});
  ASSERT_TRUE(test::Eventually([&] { return alert.sounds->steps().size() == 1; }));
  alert.alert->PlayAlert({true, "/tmp/other.wav"});
  alert.sounds->Release();
  alert.alert.reset();
  EXPECT_EQ(alert.sounds->steps(), std::vector<std::string>{alert.Sound()});
}

TEST(MailAlertTest, AnAlertAfterTheSoundHasEndedPlaysAgain) {
  Alert alert;
  alert.alert->PlayAlert({});
  EXPECT_TRUE(test::Eventually([&] {
    // Asks again on each poll, because a request made while the first sound still plays is
    // dropped. How many get through depends on timing, hence at least two.
    alert.alert->PlayAlert({});
    return alert.sounds->steps().size() >= 2;
  }));
}

// One thread plays every sound: an alert starts no thread and opens no
// player of its own.
TEST(MailAlertTest, EverySoundPlaysOnTheSameThread) {
  // Without "newmail.wav" in its folder the alert plays the theme's event:
  // both count as a sound played.
  struct ThreadPlayer final : public ISoundPlayer {
    void PlayFile(const std::string&) override { Played(); }
    void PlayEvent(const std::string&) override { Played(); }
    void Played() {
      std::lock_guard<std::mutex> guard(mutex);
      threads.push_back(std::this_thread::get_id());
    }
    std::size_t plays() {
      std::lock_guard<std::mutex> guard(mutex);
      return threads.size();
    }
    std::mutex mutex;
    std::vector<std::thread::id> threads;
  };
  auto owned = std::make_unique<ThreadPlayer>();
  ThreadPlayer& player = *owned;
  MailAlert alert("/opt/orvantide/", std::move(owned), nullptr);
  for (std::size_t played = 1; played <= 3; ++played) {
    ASSERT_TRUE(test::Eventually([&] {
      alert.PlayAlert({});
      return player.plays() >= played;
    }));
  }
  std::lock_guard<std::mutex> guard(player.mutex);
  EXPECT_NE(player.threads.front(), std::this_thread::get_id());
  for (const std::thread::id thread : player.threads) EXPECT_EQ(thread, player.threads.front());
}

TEST(MailAlertTest, VibratesThreeTimesHalfASecondOnAndAFifthOff) {
  // Declared before the alert so that it is destroyed after it: the motor reads Clock() on the
  // alert's thread.
  test::ClockScope clock;
  Alert alert;
  alert.alert->Vibrate();
  ASSERT_TRUE(clock->AwaitWaitsBegun(1));
  alert.alert->Vibrate();  // dropped: the vibration runs
  const std::int64_t pauses[] = {500, 200, 500, 200, 500, 200};
  // Advancing before the next wait has begun would move the time under a thread that is not yet
  // waiting and shift the recorded steps. The pauses put "on" at 0, 700 and 1400 and "off" at 500,
  // 1200 and 1900; the last 200 ms follow the final "off" and leave no step.
  for (std::size_t i = 0; i < std::size(pauses); ++i) {
    ASSERT_TRUE(clock->AwaitWaitsBegun(i + 1));
    clock->Advance(pauses[i]);
  }
  alert.alert.reset();
  EXPECT_EQ(alert.motor->steps(), (std::vector<std::string>{"on@0", "off@500", "on@700", "off@1200",
                                                            "on@1400", "off@1900"}));
}

TEST(MailAlertTest, SoundAndVibrationRunSideBySide) {
  test::ClockScope clock;
  Alert alert;
  alert.sounds->Hold();
  alert.alert->PlayAlert({});
  alert.alert->Vibrate();
  ASSERT_TRUE(clock->AwaitWaitsBegun(1));
  ASSERT_TRUE(test::Eventually([&] { return alert.sounds->steps().size() == 1; }));
  EXPECT_EQ(alert.motor->steps(), std::vector<std::string>{"on@0"});
  alert.sounds->Release();
  // The vibration moves only with the manual clock, so it is stepped through to its end before the
  // alert is destroyed.
  const std::int64_t pauses[] = {500, 200, 500, 200, 500, 200};
  for (std::size_t i = 0; i < std::size(pauses); ++i) {
    ASSERT_TRUE(clock->AwaitWaitsBegun(i + 1));
    clock->Advance(pauses[i]);
  }
}

// Silent means: the player gives up at once (a missing file, an event the
// theme does not have), says so in the log and never waits for a sound's
// end; the motor writes nothing to an event device that cannot rumble.
TEST(DevicePlayersTest, AFileThatCannotBePlayedIsSilent) {
  test::TempDir dir;
  test::LogScope log(dir.path());
  test::ClockScope clock;
  CanberraSoundPlayer player;
  player.PlayFile(dir.File("missing.wav"));
  player.PlayEvent("orvantide-test-no-such-event");
  EXPECT_EQ(clock->WaitsBegun(), 0u);
  std::string logged;
  ASSERT_TRUE(ReadWholeFile(dir.File("log.txt"), logged));
  EXPECT_NE(logged.find("The alert sound could not be played: "), std::string::npos) << logged;

  // A plain file named like an event device: it opens, but cannot rumble.
  ASSERT_TRUE(ReplaceFileAtomically(dir.File("event0"), ""));
  {
    ForceFeedbackMotor motor(dir.path());
    motor.On();
    motor.Off();
  }
  std::string written;
  ASSERT_TRUE(ReadWholeFile(dir.File("event0"), written));
  EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace orv
