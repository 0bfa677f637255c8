// The engine's operation factory: picks the operation class for an event by
// its category and operation.
#pragma once

#include <memory>
#include <string>

#include "config/Settings.h"
#include "events/IEventReporter.h"
#include "events/ILogicFactory.h"
#include "mailstore/IIncomingMailWriter.h"
#include "mailstore/IOutgoingMailReader.h"
#include "protocol/IUIConnecter.h"
#include "protocol/LogicContext.h"

namespace orv {

class LogicFactory final : public ILogicFactory {
 public:
  // Everything is borrowed and must outlive the factory and its operations.
  // `connecter` may be null (no user interface); `programDirectory` is where
  // the settings files are saved; `incomingMail` stores received mail (null:
  // the mail fetches fail, and a new mail stays the mail in progress);
  // `outgoingMail` reads mail to send (null: nothing is sent); `sendQueue`
  // hears of each login and each send that ended (null: no queue).
  LogicFactory(IEventReporter& reporter, Settings& settings, IUIConnecter* connecter,
               std::string programDirectory, IIncomingMailWriter* incomingMail = nullptr,
               IOutgoingMailReader* outgoingMail = nullptr, ISendQueue* sendQueue = nullptr);
  LogicFactory(const LogicFactory&) = delete;
  LogicFactory& operator=(const LogicFactory&) = delete;

  // Null when no class serves the event's pair, when the event is not of the
  // class that pair expects, or when memory runs out.
  std::unique_ptr<ILogic> CreateLogic(IEvent& event) override;

  // Replaces the browser launcher (OpenUrl by default) for the operations
  // created afterwards.
  void SetUrlOpener(UrlOpener opener);
  // The item store of the PIM operations created afterwards (borrowed; null:
  // none, and they fail).
  void SetPimStore(IPimStore* store);
  // Gives the SMS operations created afterwards the service that holds the
  // SMS store (borrowed; null: they fail before sending).
  void SetSmsMessages(IMessageService* service);

 private:
  LogicContext context_;
};

}  // namespace orv
