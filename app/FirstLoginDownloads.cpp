/*
 * Builds the first-login events in one function, which fixes their order, and lets a callback
 * decide how each is posted.
 */
#include "app/FirstLoginDownloads.h"

#include "events/Events.h"

namespace orv {

void PostFirstLoginDownloads(WindowHandle syncConfigWindow, const PostDownload& post) {
  post(std::make_unique<EventFetchAccount>(), false);
  post(std::make_unique<EventFetchSyncConfig>(syncConfigWindow), true);
  post(std::make_unique<EventFetchFilter>(), false);
  post(std::make_unique<EventFetchRss>(), false);
}

Result PostFirstLoginDownloads(IEventReporter& engine, WindowHandle syncConfigWindow) {
  Result first = S_OK;
  PostFirstLoginDownloads(syncConfigWindow, [&](std::unique_ptr<IEvent> event, bool) {
    const Result posted = engine.PostEvent(std::move(event));
    // A failure does not stop the later events; the earliest failing code is kept.
    if (first == S_OK) first = posted;
  });
  return first;
}

}  // namespace orv
