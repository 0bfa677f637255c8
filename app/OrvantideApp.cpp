// The application's life cycle: Initialize and Shutdown in their order, the
// service's start and stop, and the purge of the client's mail.
#include "app/OrvantideApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "app/WorkingTime.h"
#include "base/Log.h"
#include "config/SettingsChange.h"
#include "config/SettingsFiles.h"
#include "device/CanberraSoundPlayer.h"
#include "device/ForceFeedbackMotor.h"
#include "device/MailAlert.h"
#include "engine/TunnelHandler.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailCleanup.h"
#include "mailstore/MailDirectory.h"
#include "mailstore/MailListener.h"
#include "mailstore/SendQueue.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "protocol/LogicFactory.h"
#include "sms/SmsStore.h"
#include "store/maildir/MaildirService.h"
#include "transport/SessionOptions.h"
#include "transport/SyncSession.h"

namespace orv {

// options_ is declared before state_, so it is filled first. The callback must come from options_,
// as the parameter has been moved from by then.
OrvantideApp::OrvantideApp(AppOptions options)
    : options_(std::move(options)), state_(options_.onServiceStateChange) {}

OrvantideApp::~OrvantideApp() { Shutdown(); }

Result OrvantideApp::Initialize() {
  initialized_ = true;
  state_.Reset(ServiceState::kNoActiveAccount);
  LoadSettings();
  MarkRun();
  timer_ = std::make_unique<SyncTimer>();
  timer_->SetInterval(kTickSeconds);
  timer_->SetObserver(this);
  timer_->Start();
  lastPollStart_ = Clock().UtcNow();
  connecter_ = std::make_unique<UIConnecter>(options_.progressDialogs);
  OpenStore();
  if (const Result started = StartEngine(); started != S_OK) return started;

  const Result account = EnsureClientAccount(*messageService_);
  if (account != S_OK) logNumber("The client's mail account could not be made: ", account);
  if (const Result sms = EnsureSmsStore(*messageService_); sms != S_OK) {
    logNumber("The SMS store could not be made: ", sms);
  }
  reader_->ReleaseMailLeftInOutbox();
  sendQueue_->Start(*engine_);
  StartListener();
  MakePimBackupFolder();
  running_.store(true);
  return account;
}

void OrvantideApp::LoadSettings() {
  const std::string& dir = options_.programDirectory;
  // A save stopped midway (a kill, a power cut) leaves its temporary file
  // beside the file it was to replace; nothing else would ever remove it.
  for (const std::string& name :
       RemoveLeftoverTemporaryFiles(dir, {kConfigFile, kFilterFile, kFolderFile, kLocalFile,
                                          kStatisticFile, kCatalogueFile, kErrorMarkFile})) {
    logPair("A temporary file that a stopped save left was removed: ", name);
  }
  site_ = LoadSiteSettings(dir);
  settings_ = std::make_unique<Settings>();
  auto s = settings_->Lock();
  s->SetServiceDefaults(site_.serviceHost, site_.servicePort);
  StartupRead(dir, *s);
}

// "error.mark" lives from the start of a run to its orderly end, so a mark
// found at start tells that the last run ended otherwise.
void OrvantideApp::MarkRun() {
  const std::string mark = options_.programDirectory + kErrorMarkFile;
  if (::access(mark.c_str(), F_OK) == 0) {
    // The old mark stays where it is and serves as the mark of this run too, so nothing is
    // written.
    settings_->Lock()->lastRunFailed = true;
    logText("The last run did not end normally (error.mark was left)");
    return;
  }
  // The file is empty because only its existence is tested.
  if (!ReplaceFileAtomically(mark, "")) logText("error.mark could not be created");
}

// The store, the writer and the reader come before the engine: the mail
// operations use them from the engine's first event.
void OrvantideApp::OpenStore() {
  mailDirectory_ = MailDirectory(options_.programDirectory, site_);
  messageService_ = options_.makeMessageService
                        ? options_.makeMessageService(mailDirectory_)
                        : std::make_unique<MaildirMessageService>(mailDirectory_);
  alert_ = options_.alert ? std::move(options_.alert)
                          : std::make_unique<MailAlert>(options_.programDirectory,
                                                        std::make_unique<CanberraSoundPlayer>(),
                                                        std::make_unique<ForceFeedbackMotor>());
  writer_ = std::make_unique<IncomingMailWriter>(*messageService_, *settings_, *alert_,
                                                 options_.onNewMail);
  reader_ = std::make_unique<OutgoingMailReader>(*messageService_);
  sendQueue_ = std::make_unique<SendQueue>(*messageService_, *settings_);
  sendQueue_->SetObserver(options_.onSendQueueChange);
  pimStore_ = std::make_unique<VdirPimStore>(SiteDirectory(options_.programDirectory, site_.pimdir),
                                             options_.programDirectory + "pim.db");
  if (const Result opened = pimStore_->Open(); opened != S_OK) {
    logNumber("The contacts and calendar could not be opened: ", opened);
    pimStore_.reset();
  }
}

// Printed under the settings lock, written after it: a screen that reads a
// setting meanwhile does not wait for the disk.
void OrvantideApp::SaveStatistics() {
  // At the end there is no one to tell; a failed save is logged.
  static_cast<void>(ChangeSettings(*settings_, options_.programDirectory,
                                   [](SettingsEdit& s) { s.Save({SettingsFile::kStatistic}); }));
}

Result OrvantideApp::StartEngine() {
  std::unique_ptr<ISession> session;
  if (options_.makeSession) {
    session = options_.makeSession(*settings_, site_);
  } else {
    auto tunnel = std::make_unique<TunnelHandler>(
        *settings_, TunnelOptions{site_.tunnelPort, site_.wapProxyHost, site_.wapProxyPort});
    SessionOptions sessionOptions = SessionOptionsFromSite(site_);
    sessionOptions.receiveWaitMs = options_.receiveWaitMs;
    session = std::make_unique<SyncSession>(*settings_, sessionOptions, std::move(tunnel));
  }
  auto makeFactory = [this](IEventReporter& reporter) -> std::unique_ptr<ILogicFactory> {
    auto logics = std::make_unique<LogicFactory>(reporter, *settings_, connecter_.get(),
                                                 options_.programDirectory, writer_.get(),
                                                 reader_.get(), sendQueue_.get());
    logics->SetPimStore(pimStore_.get());
    logics->SetSmsMessages(messageService_.get());
    std::unique_ptr<ILogicFactory> factory = std::move(logics);
    return options_.wrapFactory ? options_.wrapFactory(std::move(factory), reporter)
                                : std::move(factory);
  };
  EngineParts parts{*settings_, state_, std::move(session), makeFactory,
                    [this] { SaveStatistics(); }};
  // Each login, and a keep-alive that succeeds after a transport failure,
  // asks the listener for the downloads that were cut (the network, a
  // stop) or wanted while the client was not running.
  parts.serviceReached = [this] {
    std::lock_guard<std::mutex> guard(listenerLock_);
    if (listener_) listener_->ResumeDownloads();
  };
  engine_ = std::make_unique<SyncEngine>(std::move(parts));
  const Result result = engine_->Initialize();
  if (result != S_OK) {
    logNumber("The engine could not start: ", result);
    engine_.reset();
  }
  return result;
}

void OrvantideApp::StartListener() {
  std::unique_ptr<IMailListener> listener =
      options_.makeMailListener
          ? options_.makeMailListener(*messageService_, *sendQueue_, *settings_)
          : std::make_unique<MailListener>(*messageService_, *sendQueue_, *settings_);
  if (!listener) return;
  if (const Result started = listener->Start(); started != S_OK) {
    logNumber("The mail listener could not start: ", started);
  }
  std::lock_guard<std::mutex> guard(listenerLock_);
  listener_ = std::move(listener);
}

void OrvantideApp::MakePimBackupFolder() {
  const std::string folder = options_.programDirectory + kPimBackupFolder;
  // From the second run on the folder normally exists, so EEXIST is no failure.
  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    logPair("The folder could not be created: ", folder);
  }
}

// The listener ends before the engine goes: it posts to the engine and
// reads the settings, and a post after the engine's Stop would start it
// again.
void OrvantideApp::Shutdown() {
  if (shutDown_ || !initialized_) return;
  shutDown_ = true;
  running_.store(false);
  if (timer_) {
    timer_->Stop();
    SaveStatistics();
  }
  timer_.reset();
  // Taken out under the lock, stopped outside it: the listener's thread
  // may be posting to the engine, whose lock a login holds while it asks
  // for the listener.
  std::unique_ptr<IMailListener> listener;
  {
    std::lock_guard<std::mutex> guard(listenerLock_);
    listener = std::move(listener_);
  }
  if (listener) listener->Stop();
  listener.reset();
  if (sendQueue_) sendQueue_->Stop();
  if (engine_) {
    (void)engine_->Stop();  // refused while an event runs; Uninitialize ends the engine anyway
    engine_->Uninitialize();
  }
  engine_.reset();
  connecter_.reset();
  sendQueue_.reset();
  reader_.reset();
  writer_.reset();
  alert_.reset();
  messageService_.reset();
  settings_.reset();
  const std::string mark = options_.programDirectory + kErrorMarkFile;
  if (::unlink(mark.c_str()) != 0 && errno != ENOENT) logText("error.mark could not be deleted");
}

Result OrvantideApp::StartService() {
  state_.Clear(ServiceState::kPausedByUser | ServiceState::kStoppedBySchedule);
  if (const Result login = engine_->Login(); login != S_OK)
    logNumber("The login could not start: ", login);
  if (!WorkingTime()) state_.Set(ServiceState::kStartedOutsideWorkingTime);
  return S_OK;
}

Result OrvantideApp::StopService(bool byUser) {
  logText("关闭服务");
  // The engine stops before any bit changes, so a refused stop leaves the state as it was and a
  // later tick can try again.
  if (engine_->Stop() != S_OK) return E_FAIL;
  // Stays 0 outside working time, even for byUser. SupervisionPass stops with byUser true when
  // working time ends, and a pause bit set then would block its own start when working time begins
  // again.
  std::uint32_t reason = 0;
  if (WorkingTime()) {
    reason = byUser ? ServiceState::kPausedByUser : ServiceState::kStoppedBySchedule;
  }
  // Clears and sets in one call, so no reader sees the state in between. Bits 0x2020 become 0x1000
  // when the user stops the service in working time.
  state_.Change(ServiceState::kStartedOutsideWorkingTime | ServiceState::kWorking, reason);
  return S_OK;
}

bool OrvantideApp::WorkingTime() {
  // The schedule is copied under the lock and judged after it is released.
  SyncConfig sync;
  {
    auto s = settings_->Lock();
    sync = s->sync;
  }
  return IsWorkingTime(sync, Clock().LocalNow());
}

// Needs a started engine: engine_ is null after a failed start and after Shutdown.
bool OrvantideApp::IsOnline() { return engine_->IsOnline(); }

bool OrvantideApp::IsBusy() { return engine_->IsBusy(); }

Result OrvantideApp::CleanClientStore(std::int32_t days) {
  std::unique_ptr<IMsgSession> session;
  // Declared after the session, so the store is released first.
  std::unique_ptr<IMsgStore> store;
  Result result = OpenMessagingSession(*messageService_, session);
  if (result == S_OK) result = FindClientStore(*session, store);
  if (result != S_OK) return result;
  // The qualified name is needed because the member function of the same name hides the free one.
  return ::orv::CleanClientStore(*store, days);
}

}  // namespace orv
