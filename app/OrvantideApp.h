// The application object: it owns the settings record, the application
// timer, the connector to the screens, the sync engine with its session, the
// messaging store and the mail listener. It creates them in a fixed order,
// the writer of received mail with the new-mail alert, the reader of mail
// to send, and it
// supervises the service every 30 seconds (working time, pause, polling, the
// two-day jobs, battery protection) and takes them down in a fixed order.
//
// Threads: Initialize and Shutdown run on the program's main thread, once
// each, in that order. OnTimer runs on the application timer's thread;
// StartService and StopService also run on the main window's dispatcher
// thread and may meet there; the engine changes service-state bits from its
// own threads. Every change of the bits is one atomic operation.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "app/AppOptions.h"
#include "app/IApplication.h"
#include "app/UIConnecter.h"
#include "base/ITimerObserver.h"
#include "base/SyncTimer.h"
#include "config/Settings.h"
#include "config/SiteSettings.h"
#include "device/IMailAlert.h"
#include "engine/SyncEngine.h"
#include "events/ServiceState.h"
#include "mailstore/IMailListener.h"
#include "mailstore/IncomingMailWriter.h"
#include "mailstore/OutgoingMailReader.h"
#include "mailstore/SendQueue.h"
#include "pim/VdirPimStore.h"
#include "platform/Time.h"
#include "store/IMessageService.h"

namespace orv {

// Files and folders of the program directory that the application keeps.
inline constexpr char kErrorMarkFile[] = "error.mark";
inline constexpr char kPimBackupFolder[] = "PIMBackup";

class OrvantideApp final : public ITimerObserver, public IApplication {
 public:
  static constexpr int kTickSeconds = 30;

  explicit OrvantideApp(AppOptions options);
  // Runs Shutdown when the program has not.
  ~OrvantideApp() override;
  OrvantideApp(const OrvantideApp&) = delete;
  OrvantideApp& operator=(const OrvantideApp&) = delete;

  // Loads site.xml and the settings files, marks the run in "error.mark"
  // (setting the last-run-failed flag when the mark of an earlier run is
  // still there), starts the application timer, creates the connector, the
  // store with the writer of received mail, the reader of mail to send and
  // the engine, makes sure the
  // client's mail account exists, starts the
  // mail listener and creates "PIMBackup". Returns the engine's failure
  // when it cannot start (then nothing runs: IsRunning is false; Shutdown
  // may still be called); otherwise the result of making sure of the mail
  // account, which does not stop the start.
  Result Initialize();
  // Whether Initialize started the engine and Shutdown has not begun.
  bool IsRunning() const { return running_.load(); }

  // The application tick: supervision pass, version check, old-mail
  // clean-up, power protection, periodic poll.
  void OnTimer() override;

  // IApplication.
  Result StartService() override;
  Result StopService(bool byUser) override;
  // Stops the timer and saves the statistics, ends the mail listener (before
  // the engine it posts to), stops and frees the engine, frees the store and
  // the settings record and deletes "error.mark". Idempotent; nothing
  // without Initialize.
  void Shutdown() override;
  std::uint32_t GetServiceState() override { return state_.Get(); }
  Settings& GetSettings() override { return *settings_; }
  IEventReporter& GetEventReporter() override { return *engine_; }
  const std::string& GetProgramDirectory() override { return options_.programDirectory; }
  const SiteSettings& GetSiteSettings() override { return site_; }
  Result CleanClientStore(std::int32_t days) override;

  // The mail directory (site.xml's `maildir` against the program
  // directory), ending in "/"; a store per folder below it.
  const std::string& GetMailDirectory() const { return mailDirectory_; }

  // Whether now is inside the user's working time (app/WorkingTime.h).
  bool WorkingTime();
  // Whether the engine is logged in or an event runs.
  bool IsOnline();
  // Whether an event runs.
  bool IsBusy();

 private:
  void LoadSettings();
  void MarkRun();
  void OpenStore();
  void SaveStatistics();
  Result StartEngine();
  void StartListener();
  void MakePimBackupFolder();

  // The steps of the tick (OrvantideTick.cpp).
  void SupervisionPass();
  void VersionCheck();
  void PowerProtection();
  void PeriodicPoll();
  bool MayStartWhenDue(bool inWork);
  void MarkWorkingTime(bool inWork);

  AppOptions options_;
  ServiceState state_;
  SiteSettings site_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<SyncTimer> timer_;
  std::unique_ptr<UIConnecter> connecter_;
  std::string mailDirectory_;
  std::unique_ptr<IMessageService> messageService_;
  std::unique_ptr<IMailAlert> alert_;
  std::unique_ptr<IncomingMailWriter> writer_;
  std::unique_ptr<OutgoingMailReader> reader_;
  std::unique_ptr<SendQueue> sendQueue_;    // posts the mail of the Outbox
  std::unique_ptr<VdirPimStore> pimStore_;  // null when the tree cannot be opened
  std::unique_ptr<SyncEngine> engine_;
  // Set once it has started, taken out before it stops; under
  // listenerLock_ (a leaf), since the engine asks for it from its threads.
  std::mutex listenerLock_;
  std::unique_ptr<IMailListener> listener_;
  // Read and written by the tick only (and by Initialize before the first).
  FileTime lastPollStart_ = 0;
  // The tick does its work only while this is set: between the end of
  // Initialize and the start of Shutdown.
  std::atomic<bool> running_{false};
  bool initialized_ = false;
  bool shutDown_ = false;
};

}  // namespace orv
