#include "device/CanberraSoundPlayer.h"

#include <canberra.h>

#include <condition_variable>
#include <mutex>

#include "base/Log.h"
#include "platform/Clock.h"

namespace orv {
namespace {

constexpr std::uint32_t kSoundId = 1;
// A new-mail sound is short; one that plays this long is cut off.
constexpr std::int64_t kLongestSoundMs = 5 * 60 * 1000;

struct Playback {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

// libcanberra calls this on a thread of its own when the sound has ended.
void Finished(ca_context*, std::uint32_t, int, void* userdata) {
  auto* playback = static_cast<Playback*>(userdata);
  std::lock_guard<std::mutex> guard(playback->mutex);
  playback->finished = true;
  playback->done.notify_all();
}

}  // namespace

void CanberraSoundPlayer::PlayFile(const std::string& path) { Play(CA_PROP_MEDIA_FILENAME, path); }

void CanberraSoundPlayer::PlayEvent(const std::string& eventId) { Play(CA_PROP_EVENT_ID, eventId); }

void CanberraSoundPlayer::Play(const char* key, const std::string& value) {
  ca_context* context = nullptr;
  if (ca_context_create(&context) != CA_SUCCESS) return;
  ca_proplist* properties = nullptr;
  Playback playback;
  int started = ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Orvantide", nullptr);
  if (started == CA_SUCCESS) started = ca_proplist_create(&properties);
  if (started == CA_SUCCESS) {
    started = ca_proplist_sets(properties, key, value.c_str());
  }
  if (started == CA_SUCCESS) {
    started = ca_context_play_full(context, kSoundId, properties, &Finished, &playback);
  }
  if (started == CA_SUCCESS) {
    std::unique_lock<std::mutex> lock(playback.mutex);
    if (!Clock().WaitFor(playback.done, lock, kLongestSoundMs, [&] { return playback.finished; })) {
      lock.unlock();
      ca_context_cancel(context, kSoundId);
    }
  } else {
    logPair("The alert sound could not be played: ", ca_strerror(started));
  }
  if (properties != nullptr) ca_proplist_destroy(properties);
  // Destroying the context waits for its callbacks, so `playback` outlives them.
  ca_context_destroy(context);
}

}  // namespace orv
