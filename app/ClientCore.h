// The client's core wired together as the application runs it: the
// settings record loaded from the program directory, the service-state
// bits, the connector, the client's mail store with the writer of received
// mail and the new-mail alert, and the engine with its session, push tunnel
// and operation factory. The application object owns one (and starts the
// mail listener on its message service); integration tests build one
// against orvantide-service.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/UIConnecter.h"
#include "config/Settings.h"
#include "config/SiteSettings.h"
#include "device/IMailAlert.h"
#include "engine/SyncEngine.h"
#include "events/ILogicFactory.h"
#include "events/ServiceState.h"
#include "mailstore/IncomingMailWriter.h"
#include "platform/ResultCodes.h"
#include "store/IMessageService.h"

namespace orv {

struct ClientCoreOptions {
  // Where the settings files and site.xml live; ends in "/".
  std::string programDirectory;
  // Length of one receive wait of the session's socket (179 empty waits end
  // an exchange).
  int receiveWaitMs = 1000;
  // Makes the connector's progress dialogs; none without a user interface.
  UIConnecter::DialogFactory progressDialogs;
  // Wraps the operation factory, for instance to watch which operations run.
  std::function<std::unique_ptr<ILogicFactory>(std::unique_ptr<ILogicFactory>)> wrapFactory;
  // The new-mail alert; by default the device's sound (libcanberra, the
  // program directory's "newmail.wav") and vibration motor.
  std::unique_ptr<IMailAlert> alert;
};

class ClientCore {
 public:
  // Loads site.xml and the settings files, makes sure the client's mail
  // account exists in the mail directory (site.xml's `maildir`) and
  // initialises the engine (not started: the first posted event starts
  // it). On failure `core` stays empty and the engine's code is returned.
  static Result Create(ClientCoreOptions options, std::unique_ptr<ClientCore>& core);

  // Stops the engine and frees it, with every thread it runs.
  ~ClientCore();
  ClientCore(const ClientCore&) = delete;
  ClientCore& operator=(const ClientCore&) = delete;

  Settings& settings() { return settings_; }
  ServiceState& state() { return state_; }
  UIConnecter& connecter() { return connecter_; }
  SyncEngine& engine() { return *engine_; }
  const SiteSettings& site() const { return site_; }
  // The client's message stores (a Maildir tree per store below the mail
  // directory); the mail listener logs on through it.
  IMessageService& messageService() { return *messages_; }
  // The mail directory, ending in "/".
  const std::string& mailDirectory() const { return mailDirectory_; }
  const std::string& programDirectory() const { return options_.programDirectory; }

 private:
  explicit ClientCore(ClientCoreOptions options);
  Result Initialize();

  ClientCoreOptions options_;
  SiteSettings site_;
  Settings settings_;
  ServiceState state_;
  UIConnecter connecter_;
  std::string mailDirectory_;
  std::unique_ptr<IMessageService> messages_;
  std::unique_ptr<IMailAlert> alert_;
  std::unique_ptr<IncomingMailWriter> writer_;
  std::unique_ptr<SyncEngine> engine_;
};

}  // namespace orv
