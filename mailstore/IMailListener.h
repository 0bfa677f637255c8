// The mail listener as the application runs it: a thread of its own that
// watches the client's store and turns what the user does with mail into
// events (MailListener). The application starts it once the client's
// account exists and stops it before the engine it posts to goes away.
#pragma once

#include <functional>
#include <memory>

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "platform/ResultCodes.h"
#include "store/IMessageService.h"

namespace orv {

class IMailListener {
 public:
  virtual ~IMailListener() = default;
  // Starts the listener thread; 0, or why it could not start.
  virtual Result Start() = 0;
  // Ends the thread through its quit message and joins it; idempotent.
  virtual void Stop() = 0;
  // Asks the thread to request again the downloads that are wanted,
  // incomplete and not under way (after a login); returns at once, and
  // does nothing while the thread does not run. Any thread may call it.
  virtual void ResumeDownloads() = 0;
};

// Makes the listener from what it borrows: the store, the engine's posting
// face and the settings, all of which outlive it.
using MailListenerFactory = std::function<std::unique_ptr<IMailListener>(
    IMessageService& store, IEventReporter& engine, Settings& settings)>;

}  // namespace orv
