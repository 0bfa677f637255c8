// Plays a sound file with libcanberra (through whatever sound server or
// device the desktop has), once, and waits until it has finished.
#pragma once

#include "device/ISoundPlayer.h"

namespace orv {

class CanberraSoundPlayer final : public ISoundPlayer {
 public:
  // Returns when the sound has finished, failed (no sound device, a file
  // that cannot be read) or run for five minutes, when it is cancelled.
  void PlayFile(const std::string& path) override;
};

}  // namespace orv
