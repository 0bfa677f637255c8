// What the client downloads after the first login of a user on this
// installation: the mailbox accounts, the sync settings, the sender filters
// and the RSS catalogue, posted in this order. The login screen waits for
// the sync settings, so only that event carries its window.
#pragma once

#include "events/IEventReporter.h"
#include "platform/MessageRegistry.h"

namespace orv {

// Posts the four downloads; returns the first failure of PostEvent, or 0.
Result PostFirstLoginDownloads(IEventReporter& engine, WindowHandle syncConfigWindow);

}  // namespace orv
