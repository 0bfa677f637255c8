// Plays a sound file.
#pragma once

#include <string>

namespace orv {

class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  // Plays the file at `path` once and returns when it has finished. A file
  // that cannot be played is silent.
  virtual void PlayFile(const std::string& path) = 0;
};

}  // namespace orv
