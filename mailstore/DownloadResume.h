// Downloads of received mail that a cut network, a stop or a restart ended
// before they were complete, and requests made while the client was not
// running, are asked for again without the user. The listener runs these
// on its own thread, over the Inbox and every folder below it.
#pragma once

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "platform/ResultCodes.h"
#include "store/IMsgStore.h"

namespace orv {

// At start nothing is under way: the fetch marks an earlier run left (its
// requests ended with it) are cleared, so that they do not stop the next
// request. The first failure is returned; the other mail is still done.
[[nodiscard]] Result ClearLeftFetchMarks(IMsgStore& store);

// Asks for every download the user wants that is incomplete, has no request
// under way (no fetch mark) and is not waiting for its retry time: the body
// from the bytes held, else each wanted attachment from the bytes it holds
// (without the progress display: nobody asked just now). Each request is
// marked as the listener's own are. The first failure is returned; the
// other mail is still done.
[[nodiscard]] Result ResumeDownloads(IMsgStore& store, IEventReporter& reporter);

}  // namespace orv
