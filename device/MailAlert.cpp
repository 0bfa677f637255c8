#include "device/MailAlert.h"

#include <filesystem>

#include "platform/Clock.h"

namespace orv {
namespace {

constexpr int kVibrations = 3;
constexpr std::int64_t kVibrationOnMs = 500;
constexpr std::int64_t kVibrationOffMs = 200;

}  // namespace

MailAlert::Runner::~Runner() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void MailAlert::Runner::Offer(std::function<void()> job) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (running_ || job_) return;
  job_ = std::move(job);
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wake_.notify_one();
}

void MailAlert::Runner::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return job_ != nullptr || stopping_; });
    if (job_ == nullptr) return;  // stopping, and nothing left to play
    std::function<void()> job = std::move(job_);
    job_ = nullptr;
    running_ = true;
    lock.unlock();
    job();
    lock.lock();
    running_ = false;
  }
}

MailAlert::MailAlert(std::string programDirectory, std::unique_ptr<ISoundPlayer> player,
                     std::unique_ptr<IVibrationMotor> motor, std::string packageDirectory)
    : programDirectory_(std::move(programDirectory)),
      packageDirectory_(std::move(packageDirectory)),
      player_(std::move(player)),
      motor_(std::move(motor)) {}

// The runners are members declared after the player and the motor, so they
// are destroyed first: their threads end before what the threads use.
MailAlert::~MailAlert() = default;

void MailAlert::PlayAlert(AlertRequest request) {
  if (request.customSound && !request.soundFile.empty()) {
    sound_.Offer([this, path = std::move(request.soundFile)] { player_->PlayFile(path); });
    return;
  }
  // An installed program's directory has no sound of its own; the package
  // has one, and without it the desktop's theme still gives a sound.
  for (const std::string* folder : {&programDirectory_, &packageDirectory_}) {
    std::string path = *folder + kDefaultAlertSound;
    std::error_code error;
    if (!folder->empty() && std::filesystem::is_regular_file(path, error)) {
      sound_.Offer([this, path = std::move(path)] { player_->PlayFile(path); });
      return;
    }
  }
  sound_.Offer([this] { player_->PlayEvent(kNewMailSoundEvent); });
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
