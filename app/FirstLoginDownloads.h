// What the client downloads after the first login of a user on this
// installation: the mailbox accounts, the sync settings, the sender filters
// and the RSS catalogue, posted in this order. The login waits for the sync
// settings, so only that event carries its window.
#pragma once

#include <functional>
#include <memory>

#include "events/IEvent.h"
#include "events/IEventReporter.h"
#include "platform/MessageRegistry.h"

namespace orv {

// Hands one download on; `awaited` is true for the sync settings, whose
// report the login waits for.
using PostDownload = std::function<void(std::unique_ptr<IEvent> event, bool awaited)>;

// Builds the four downloads and hands each to `post`, in order.
void PostFirstLoginDownloads(WindowHandle syncConfigWindow, const PostDownload& post);
// Posts the four downloads to the engine; returns the first failure of
// PostEvent, or 0.
Result PostFirstLoginDownloads(IEventReporter& engine, WindowHandle syncConfigWindow);

}  // namespace orv
