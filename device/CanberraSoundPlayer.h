// Plays a sound file or a sound theme's event with libcanberra (through
// whatever sound server or device the desktop has), once, and waits until
// it has finished. One libcanberra context serves every sound: it is
// opened by the first and closed with the player.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "device/ISoundPlayer.h"

struct ca_context;

namespace orv {

class CanberraSoundPlayer final : public ISoundPlayer {
 public:
  CanberraSoundPlayer() = default;
  ~CanberraSoundPlayer() override;
  CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
  CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;

  // One caller at a time. Each returns when the sound has finished, failed
  // (no sound device, a file that cannot be read) or run for five minutes,
  // when it is cancelled.
  void PlayFile(const std::string& path) override;
  void PlayEvent(const std::string& eventId) override;

 private:
  // Plays the sound that the property `key` (a file name or an event id)
  // names.
  void Play(const char* key, const std::string& value);
  // libcanberra's call, on a thread of its own, when sound `id` has ended.
  static void Finished(ca_context* context, std::uint32_t id, int error, void* player);
  bool OpenContext();

  ca_context* context_ = nullptr;
  std::uint32_t lastId_ = 0;  // of the latest sound started
  std::mutex mutex_;
  std::condition_variable done_;
  std::uint32_t finishedId_ = 0;
};

}  // namespace orv
