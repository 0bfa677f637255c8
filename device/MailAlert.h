// The new-mail alert: the sound on a short-lived thread of its own, the
// vibration on another, at most one of each at a time. The destructor
// waits for both to end.
#pragma once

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
  // Runs one job at a time on a thread of its own; a job offered while one
  // runs is dropped.
  class Runner {
   public:
    ~Runner();
    void Offer(std::function<void()> job);

   private:
    std::mutex mutex_;
    bool running_ = false;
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
