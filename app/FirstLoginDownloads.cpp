/*
 * Posts a fixed series of download events to the engine without waiting for their results.
 */
#include "app/FirstLoginDownloads.h"

#include <memory>

#include "events/Events.h"

namespace orv {

Result PostFirstLoginDownloads(IEventReporter& engine, WindowHandle syncConfigWindow) {
  Result first = S_OK;
  // A failed post does not hold back the later ones: results 0, 5, 0, 7 return 5.
  const auto post = [&](std::unique_ptr<IEvent> event) {
    const Result posted = engine.PostEvent(std::move(event));
    if (first == S_OK) first = posted;
  };
  post(std::make_unique<EventFetchAccount>());
  post(std::make_unique<EventFetchSyncConfig>(syncConfigWindow));
  post(std::make_unique<EventFetchFilter>());
  post(std::make_unique<EventFetchRss>());
  return first;
}

}  // namespace orv
