// Plays a sound file or a sound theme's event with libcanberra (through
// whatever sound server or device the desktop has), once, and waits until
// it has finished.
#pragma once

#include "device/ISoundPlayer.h"

namespace orv {

class CanberraSoundPlayer final : public ISoundPlayer {
 public:
  // Each returns when the sound has finished, failed (no sound device, a
  // file that cannot be read) or run for five minutes, when it is cancelled.
  void PlayFile(const std::string& path) override;
  void PlayEvent(const std::string& eventId) override;

 private:
  // Plays the sound that the property `key` (a file name or an event id)
  // names.
  static void Play(const char* key, const std::string& value);
};

}  // namespace orv
