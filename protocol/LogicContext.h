// What the factory hands to every operation object: the engine's reporter,
// the settings record, the UI connector, the directory of the settings
// files, the way to open a web address, the writer of received mail, the
// reader of mail to send and the queue that posts it, the PIM item store,
// and the messaging service that holds the SMS store.
// All borrowed.
#pragma once

#include <functional>
#include <string>

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "mailstore/IIncomingMailWriter.h"
#include "mailstore/IOutgoingMailReader.h"
#include "mailstore/ISendQueue.h"
#include "pim/IPimStore.h"
#include "protocol/IUIConnecter.h"
#include "store/IMessageService.h"

namespace orv {

// Opens a web address in the browser; false when it could not.
using UrlOpener = std::function<bool(const std::string&)>;

struct LogicContext {
  IEventReporter& reporter;
  Settings& settings;
  IUIConnecter* connecter;       // null when the program has no user interface
  std::string programDirectory;  // ends in "/"
  UrlOpener openUrl;
  IIncomingMailWriter* incomingMail = nullptr;  // null when the client keeps no mail store
  IOutgoingMailReader* outgoingMail = nullptr;  // likewise
  ISendQueue* sendQueue = nullptr;              // likewise
  IPimStore* pimStore = nullptr;                // null: the PIM operations find no items and fail
  IMessageService* smsMessages = nullptr;       // null when the client keeps no SMS store
};

}  // namespace orv
