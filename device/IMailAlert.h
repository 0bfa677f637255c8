// The new-mail alert as the incoming-mail writer raises it.
#pragma once

#include <string>

namespace orv {

struct AlertRequest {
  bool customSound = false;  // play `soundFile` instead of the built-in sound
  std::string soundFile;     // UTF-8 path
};

class IMailAlert {
 public:
  virtual ~IMailAlert() = default;
  // Plays the alert sound once, unless a sound is playing: then the request
  // is dropped. Returns at once.
  virtual void PlayAlert(AlertRequest request) = 0;
  // Vibrates three times (500 ms on, 200 ms off), unless a vibration is
  // running. Returns at once.
  virtual void Vibrate() = 0;
};

}  // namespace orv
