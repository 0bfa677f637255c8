#include "device/MailAlert.h"

#include "platform/Clock.h"

namespace orv {
namespace {

constexpr int kVibrations = 3;
constexpr std::int64_t kVibrationOnMs = 500;
constexpr std::int64_t kVibrationOffMs = 200;

}  // namespace

MailAlert::Runner::~Runner() {
  if (thread_.joinable()) thread_.join();
}

void MailAlert::Runner::Offer(std::function<void()> job) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (running_) return;
  // The previous job has ended; its thread only has to be collected.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  thread_ = std::thread([this, job = std::move(job)] {
    job();
    std::lock_guard<std::mutex> done(mutex_);
    running_ = false;
  });
}

MailAlert::MailAlert(std::string programDirectory, std::unique_ptr<ISoundPlayer> player,
                     std::unique_ptr<IVibrationMotor> motor)
    : programDirectory_(std::move(programDirectory)),
      player_(std::move(player)),
      motor_(std::move(motor)) {}

// The runners are members declared after the player and the motor, so they
// are destroyed first: their threads end before what the threads use.
MailAlert::~MailAlert() = default;

void MailAlert::PlayAlert(AlertRequest request) {
  std::string path = request.customSound && !request.soundFile.empty()
                         ? std::move(request.soundFile)
                         : programDirectory_ + kDefaultAlertSound;
  sound_.Offer([this, path = std::move(path)] { player_->PlayFile(path); });
}

void MailAlert::Vibrate() {
  vibration_.Offer([this] { VibrateThreeTimes(); });
}

void MailAlert::VibrateThreeTimes() {
  for (int i = 0; i < kVibrations; ++i) {
    motor_->On();
    Clock().SleepMs(kVibrationOnMs);
    motor_->Off();
    Clock().SleepMs(kVibrationOffMs);
  }
}

}  // namespace orv
