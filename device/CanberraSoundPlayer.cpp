#include "device/CanberraSoundPlayer.h"

#include <canberra.h>

#include <condition_variable>
#include <mutex>

#include "base/Log.h"
#include "platform/Clock.h"

namespace orv {
namespace {

// A new-mail sound is short; one that plays this long is cut off.
constexpr std::int64_t kLongestSoundMs = 5 * 60 * 1000;

}  // namespace

CanberraSoundPlayer::~CanberraSoundPlayer() {
  // Destroying the context waits for its callbacks, which use this player.
  if (context_ != nullptr) ca_context_destroy(context_);
}

void CanberraSoundPlayer::Finished(ca_context*, std::uint32_t id, int, void* player) {
  auto* self = static_cast<CanberraSoundPlayer*>(player);
  std::lock_guard<std::mutex> guard(self->mutex_);
  self->finishedId_ = id;
  self->done_.notify_all();
}

bool CanberraSoundPlayer::OpenContext() {
  if (context_ != nullptr) return true;
  int opened = ca_context_create(&context_);
  if (opened != CA_SUCCESS) {
    context_ = nullptr;
    logPair("The alert sound could not be played: ", ca_strerror(opened));
    return false;
  }
  opened = ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Orvantide", nullptr);
  if (opened != CA_SUCCESS) {
    logPair("The alert sound could not be played: ", ca_strerror(opened));
    ca_context_destroy(context_);
    context_ = nullptr;
    return false;
  }
  return true;
}

void CanberraSoundPlayer::PlayFile(const std::string& path) { Play(CA_PROP_MEDIA_FILENAME, path); }

void CanberraSoundPlayer::PlayEvent(const std::string& eventId) { Play(CA_PROP_EVENT_ID, eventId); }

void CanberraSoundPlayer::Play(const char* key, const std::string& value) {
  if (!OpenContext()) return;
  ca_proplist* properties = nullptr;
  const std::uint32_t id = ++lastId_;
  int started = ca_proplist_create(&properties);
  if (started == CA_SUCCESS) {
    started = ca_proplist_sets(properties, key, value.c_str());
  }
  if (started == CA_SUCCESS) {
    started = ca_context_play_full(context_, id, properties, &Finished, this);
  }
  if (started == CA_SUCCESS) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!Clock().WaitFor(done_, lock, kLongestSoundMs, [&] { return finishedId_ == id; })) {
      lock.unlock();
      // Its callback may still come; it only records an id no wait asks for.
      ca_context_cancel(context_, id);
    }
  } else {
    logPair("The alert sound could not be played: ", ca_strerror(started));
  }
  if (properties != nullptr) ca_proplist_destroy(properties);
}

}  // namespace orv
