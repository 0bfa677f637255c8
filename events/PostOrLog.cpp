/*
 * Passes an event's ownership to the reporter, logging any refusal.
 */
#include "events/PostOrLog.h"

#include <utility>

#include "base/Log.h"

namespace orv {

void PostOrLog(IEventReporter& reporter, std::unique_ptr<IEvent> event, std::string_view what) {
  const Result posted = reporter.PostEvent(std::move(event));
  // `event` is already moved from; only the code remains.
  if (posted != S_OK) logNumber(what, posted);
}

}  // namespace orv
