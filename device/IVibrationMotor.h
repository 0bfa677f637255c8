// The vibration motor of the device.
#pragma once

namespace orv {

class IVibrationMotor {
 public:
  virtual ~IVibrationMotor() = default;
  // Starts and stops the motor; without a motor both do nothing.
  virtual void On() = 0;
  virtual void Off() = 0;
};

}  // namespace orv
