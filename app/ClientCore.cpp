/*
 * Builds the client's parts in the order they depend on each other and ties their lifetimes
 * together. Create runs the private constructor and then Initialize, which loads the settings,
 * sets up the mail store, makes the alert and the mail writer on top of it, and last the engine
 * with its session and tunnel. The engine is given references and callbacks into this object, so
 * the destructor stops and frees it before the other members go.
 */
#include "app/ClientCore.h"

#include "config/SettingsFiles.h"
#include "config/SettingsSave.h"
#include "device/CanberraSoundPlayer.h"
#include "device/ForceFeedbackMotor.h"
#include "device/MailAlert.h"
#include "engine/TunnelHandler.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailDirectory.h"
#include "protocol/LogicFactory.h"
#include "store/MaildirService.h"
#include "transport/SyncSession.h"

namespace orv {

ClientCore::ClientCore(ClientCoreOptions options)
    : options_(std::move(options)), connecter_(options_.progressDialogs) {}

Result ClientCore::Create(ClientCoreOptions options, std::unique_ptr<ClientCore>& core) {
  std::unique_ptr<ClientCore> made(new ClientCore(std::move(options)));
  // On failure `made` is destroyed on return, so the destructor also runs for an engine whose
  // Initialize failed.
  const Result result = made->Initialize();
  if (result == S_OK) core = std::move(made);
  return result;
}

Result ClientCore::Initialize() {
  const std::string& dir = options_.programDirectory;
  site_ = LoadSiteSettings(dir);
  {
    auto s = settings_.Lock();
    s->SetServiceDefaults(site_.serviceHost, site_.servicePort);
    StartupRead(dir, *s);
  }
  mailDirectory_ = MailDirectory(dir, site_);
  messages_ = std::make_unique<MaildirMessageService>(mailDirectory_);
  // A failure is logged; the mail listener then finds no store.
  EnsureClientAccount(*messages_);
  alert_ = options_.alert
               ? std::move(options_.alert)
               : std::make_unique<MailAlert>(dir, std::make_unique<CanberraSoundPlayer>(),
                                             std::make_unique<ForceFeedbackMotor>());
  // The writer is handed references, so the store and the alert must exist before it.
  writer_ = std::make_unique<IncomingMailWriter>(*messages_, settings_, *alert_);

  auto tunnel = std::make_unique<TunnelHandler>(
      settings_, TunnelOptions{site_.tunnelPort, site_.wapProxyHost, site_.wapProxyPort});
  auto session = std::make_unique<SyncSession>(
      settings_, SessionOptions{site_.wapProxyHost, site_.wapProxyPort, options_.receiveWaitMs},
      std::move(tunnel));

  // Captures `this`: the factory works with this object's settings, connector and writer and must
  // not be called after it is gone.
  auto makeFactory = [this](IEventReporter& reporter) -> std::unique_ptr<ILogicFactory> {
    std::unique_ptr<ILogicFactory> factory = std::make_unique<LogicFactory>(
        reporter, settings_, &connecter_, options_.programDirectory, writer_.get());
    return options_.wrapFactory ? options_.wrapFactory(std::move(factory)) : std::move(factory);
  };
  // Printed under the settings lock, written after it: a screen that reads
  // a setting meanwhile does not wait for the disk.
  auto saveStatistics = [this] {
    SettingsSave save;
    {
      auto s = settings_.Lock();
      save = SettingsSave::Take(options_.programDirectory, *s, {SettingsFile::kStatistic});
    }
    save.Write();
  };
  engine_ = std::make_unique<SyncEngine>(
      EngineParts{settings_, state_, std::move(session), makeFactory, saveStatistics});
  return engine_->Initialize();
}

ClientCore::~ClientCore() {
  // Still empty if Initialize threw before it made the engine.
  if (!engine_) return;
  engine_->Stop();
  engine_->Uninitialize();
  engine_.reset();
}

}  // namespace orv
