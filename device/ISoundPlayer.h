// Plays a sound file, or an event sound of the desktop's sound theme.
#pragma once

#include <string>

namespace orv {

class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  // Plays the file at `path` once and returns when it has finished. A file
  // that cannot be played is silent.
  virtual void PlayFile(const std::string& path) = 0;
  // Plays the sound theme's sound for the event `eventId` (such as
  // "message-new-email") once and returns when it has finished; silent
  // where the theme has none.
  virtual void PlayEvent(const std::string& eventId) = 0;
};

}  // namespace orv
