// The vibration motor as Linux exposes it on phones: an input device with
// force feedback (FF_RUMBLE). The first event device below the input
// directory that can rumble is used; without one the motor does nothing.
#pragma once

#include <string>

#include "device/IVibrationMotor.h"

namespace orv {

class ForceFeedbackMotor final : public IVibrationMotor {
 public:
  explicit ForceFeedbackMotor(std::string inputDirectory = "/dev/input/");
  ~ForceFeedbackMotor() override;
  ForceFeedbackMotor(const ForceFeedbackMotor&) = delete;
  ForceFeedbackMotor& operator=(const ForceFeedbackMotor&) = delete;

  // The device is looked for on the first On, so a motor that appears
  // later (a driver loaded after start) is found at the next alert.
  void On() override;
  void Off() override;

 private:
  bool Ready();

  const std::string inputDirectory_;
  int fd_ = -1;
  int effect_ = -1;
};

}  // namespace orv
