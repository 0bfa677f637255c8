// The new-mail alert: the sound on a thread of its own, the vibration on
// another, at most one of each at a time. Each thread is started by the
// first alert and then waits, without a time-out, for the next; the
// destructor lets an alert that was offered play and ends both threads.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "device/IMailAlert.h"
#include "device/ISoundPlayer.h"
#include "device/IVibrationMotor.h"
#include "platform/ProgramDirectory.h"

namespace orv {

// The built-in alert sound, in the program directory or among the
// package's files.
inline constexpr char kDefaultAlertSound[] = "newmail.wav";
// The sound theme's event played where the built-in sound is missing.
inline constexpr char kNewMailSoundEvent[] = "message-new-email";

class MailAlert final : public IMailAlert {
 public:
  // `programDirectory` and `packageDirectory` end in "/"; the built-in
  // sound is taken from the first of them that has it.
  MailAlert(std::string programDirectory, std::unique_ptr<ISoundPlayer> player,
            std::unique_ptr<IVibrationMotor> motor,
            std::string packageDirectory = InstalledDataDirectory());
  ~MailAlert() override;
  MailAlert(const MailAlert&) = delete;
  MailAlert& operator=(const MailAlert&) = delete;

  // Plays the chosen file when the request asks for a custom sound and
  // names a file, else the built-in sound, else the sound theme's
  // new-mail event.
  void PlayAlert(AlertRequest request) override;
  void Vibrate() override;

 private:
  // Runs one job at a time on a thread of its own, started by the first
  // offer; a job offered while one waits or runs is dropped.
  class Runner {
   public:
    Runner() = default;
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;
    void Offer(std::function<void()> job);

   private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> job_;  // offered, not yet taken
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
  };

  void VibrateThreeTimes();

  const std::string programDirectory_;
  const std::string packageDirectory_;
  std::unique_ptr<ISoundPlayer> player_;
  std::unique_ptr<IVibrationMotor> motor_;
  Runner sound_;
  Runner vibration_;
};

}  // namespace orv
