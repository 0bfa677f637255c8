// What the application is built from. The program gives only the program
// directory (and, without a window, where the state lines go); tests
// replace the session, the operations, the store, the listener, the
// new-mail alert and the battery's folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/UIConnecter.h"
#include "config/Settings.h"
#include "config/SiteSettings.h"
#include "device/IMailAlert.h"
#include "events/IEventReporter.h"
#include "events/ILogicFactory.h"
#include "mailstore/IMailListener.h"
#include "mailstore/IncomingMailWriter.h"
#include "mailstore/SendQueue.h"
#include "platform/Battery.h"
#include "store/IMessageService.h"
#include "transport/ISession.h"

namespace orv {

struct AppOptions {
  // Where the settings files, site.xml, log.txt and "error.mark" live;
  // ends in "/".
  std::string programDirectory;
  // Length of one receive wait of the session's socket (179 empty waits end
  // an exchange).
  int receiveWaitMs = 1000;
  // Makes the connector's progress dialogs; none without a user interface.
  UIConnecter::DialogFactory progressDialogs;
  // The session to the service; empty: the session with its push tunnel
  // that site.xml describes.
  std::function<std::unique_ptr<ISession>(Settings&, const SiteSettings&)> makeSession;
  // Wraps or replaces the operation factory (given the real one and the
  // engine's posting face), for instance to watch which operations run.
  std::function<std::unique_ptr<ILogicFactory>(std::unique_ptr<ILogicFactory>, IEventReporter&)>
      wrapFactory;
  // The messaging store for a mail directory; empty: the Maildir store.
  std::function<std::unique_ptr<IMessageService>(const std::string& mailDirectory)>
      makeMessageService;
  // The mail listener; empty: the client's (mailstore/MailListener).
  MailListenerFactory makeMailListener;
  // The new-mail alert; empty: the device's sound (libcanberra, the
  // program directory's "newmail.wav") and vibration motor.
  std::unique_ptr<IMailAlert> alert;
  // Where the battery is read (platform/Battery.h); ends in "/".
  std::string powerSupplyDirectory = kPowerSupplyDirectory;
  // Called after every change of the service-state bits, on the thread that
  // made it (see ServiceState); may be empty.
  std::function<void()> onServiceStateChange;
  // Called on the queue's thread when the mail waiting in the Outbox
  // changes (how many wait, and why); may be empty.
  SendQueue::StateObserver onSendQueueChange;
  // Called on the engine's thread after each new mail is stored; may be
  // empty.
  NewMailObserver onNewMail;
};

}  // namespace orv
