// What Initialize leaves in place and what Shutdown takes down, in order:
// the failed-run mark, the statistics, the mail account and its listener,
// the backup folder, and the purge of the client's mail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

#include "config/SettingsFiles.h"
#include "mailstore/ClientStore.h"
#include "store/PropTags.h"
#include "tests/support/LockProbe.h"
#include "tests/unit/app/AppFixture.h"

namespace orv {
namespace {

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// What the application asked of the listener, and what it found then.
struct ListenerJournal {
  // Add may be called from whichever thread runs the listener. The tests read entries without the
  // mutex, and do so only after Shutdown has returned.
  std::mutex mutex;
  std::vector<std::string> entries;
  void Add(std::string entry) {
    std::lock_guard<std::mutex> guard(mutex);
    entries.push_back(std::move(entry));
  }
};

class RecordingListener final : public IMailListener {
 public:
  RecordingListener(IMessageService& store, test::FakeService& service, ListenerJournal& journal)
      : store_(store), service_(service), journal_(journal) {}
  Result Start() override {
    std::unique_ptr<IMsgSession> session;
    std::unique_ptr<IMsgStore> store;
    const bool found =
        OpenMessagingSession(store_, session) == S_OK && FindClientStore(*session, store) == S_OK;
    journal_.Add(found ? "start, the account exists" : "start without the account");
    return S_OK;
  }
  void Stop() override {
    journal_.Add("stop, disconnects " + std::to_string(service_.disconnects()));
  }
  void ResumeDownloads() override { journal_.Add("resume downloads"); }

 private:
  IMessageService& store_;
  test::FakeService& service_;
  ListenerJournal& journal_;
};

class LifecycleTest : public test::AppFixture {
 protected:
  void StartWithListener() {
    AppOptions options = Options();
    // The application calls this factory itself and passes in the store it uses, which lets Start
    // look for the account in that same store.
    options.makeMailListener = [this](IMessageService& store, IEventReporter&, Settings&) {
      return std::make_unique<RecordingListener>(store, service_, listener_);
    };
    Start(std::move(options));
  }
  ListenerJournal listener_;
};

TEST_F(LifecycleTest, ANormalRunLeavesNoMarkAndAMarkLeftBehindIsTold) {
  Start();
  EXPECT_TRUE(Exists(dir_.File(kErrorMarkFile)));
  EXPECT_FALSE(app_->GetSettings().Lock()->lastRunFailed);
  app_->Shutdown();
  EXPECT_FALSE(Exists(dir_.File(kErrorMarkFile)));

  // A run that ended without Shutdown leaves its mark for the next start.
  ASSERT_TRUE(ReplaceFileAtomically(dir_.File(kErrorMarkFile), ""));
  // The new application is built before the old one, already shut down, is destroyed. Neither step
  // may remove the mark just written, or Initialize would report a good last run.
  app_ = std::make_unique<OrvantideApp>(Options());
  ASSERT_EQ(app_->Initialize(), S_OK);
  EXPECT_TRUE(app_->GetSettings().Lock()->lastRunFailed);
  // Reading the old mark does not use it up: one has to exist during this run too, in case it also
  // ends without Shutdown.
  EXPECT_TRUE(Exists(dir_.File(kErrorMarkFile)));
  app_->Shutdown();
  EXPECT_FALSE(Exists(dir_.File(kErrorMarkFile)));
}

// A kill during a save leaves the save's temporary file; the next start
// removes it before the settings are read, and only names such a save makes.
TEST_F(LifecycleTest, TheStartRemovesTemporaryFilesThatStoppedSavesLeft) {
  const char* const left[] = {"local.xml.tmp-Qw3rT9", "config.xml.tmp-000000",
                              "error.mark.tmp-abcdef"};
  const char* const kept[] = {"local.xml.tmp-Qw3rT", "local.xml.tmp-Qw3rT9x", "mine.xml.tmp-Qw3rT9",
                              "local.xml.tmp-Qw3.T9"};
  for (const char* name : left) ASSERT_TRUE(ReplaceFileAtomically(dir_.File(name), "<local>"));
  for (const char* name : kept) ASSERT_TRUE(ReplaceFileAtomically(dir_.File(name), "mine"));
  Start();
  for (const char* name : left) EXPECT_FALSE(Exists(dir_.File(name))) << name;
  for (const char* name : kept) EXPECT_TRUE(Exists(dir_.File(name))) << name;
  std::string log;
  ASSERT_TRUE(ReadWholeFile(dir_.File("log.txt"), log));
  EXPECT_NE(log.find("A temporary file that a stopped save left was removed: local.xml.tmp-Qw3rT9"),
            std::string::npos);
}

TEST_F(LifecycleTest, AnApplicationThatNeverStartedLeavesTheMarkAlone) {
  ASSERT_TRUE(ReplaceFileAtomically(dir_.File(kErrorMarkFile), ""));
  // Neither Shutdown without Initialize nor the destructor of this temporary may delete the mark,
  // because the failure has not yet been told to anyone.
  OrvantideApp(Options()).Shutdown();
  EXPECT_TRUE(Exists(dir_.File(kErrorMarkFile)));
}

TEST_F(LifecycleTest, ShutdownSavesTheLastCounters) {
  Start();
  {
    // The inner block releases the lock before Shutdown, which takes it to print the statistics.
    auto s = app_->GetSettings().Lock();
    // Larger than 32 bits can hold: a counter cut to 32 bits on the way to the file would come
    // back as 705032704.
    s->statistics.fluxIn = 5'000'000'000;
    s->statistics.fluxOut = 1234;
    s->statistics.mailIn = 7;
    s->statistics.mailOut = 2;
  }
  app_->Shutdown();
  SettingsData saved;
  ASSERT_TRUE(LoadStatistic(dir_.path(), saved));
  EXPECT_EQ(saved.statistics.fluxIn, 5'000'000'000u);
  EXPECT_EQ(saved.statistics.fluxOut, 1234u);
  EXPECT_EQ(saved.statistics.mailIn, 7u);
  EXPECT_EQ(saved.statistics.mailOut, 2u);
}

// statistic.xml is printed under the settings lock and written after it, so
// a screen that reads a setting meanwhile does not wait for the disk.
TEST_F(LifecycleTest, TheStatisticsAreWrittenWithoutTheSettingsLock) {
  Start();
  Settings& settings = app_->GetSettings();
  // The probe's callback takes the settings lock and drops it at once, which can succeed during a
  // write only if the writer does not hold that lock.
  test::LockProbe probe([&] { auto locked = settings.Lock(); });
  // Installed after Start, so the files written during the start are not recorded and the list
  // below holds just what Shutdown writes.
  settings.Lock()->saveOrder.SetFileWriter(probe.Writer());
  app_->Shutdown();
  EXPECT_EQ(probe.writtenFree(), std::vector<std::string>{"statistic.xml"});
  EXPECT_TRUE(probe.writtenHeld().empty());
}

TEST_F(LifecycleTest, TheListenerStartsWithTheAccountAndEndsBeforeTheEngine) {
  StartWithListener();
  LogIn();
  EXPECT_EQ(service_.disconnects(), 0);
  app_->Shutdown();
  // The login asks the listener for the downloads left unfinished.
  EXPECT_EQ(listener_.entries,
            (std::vector<std::string>{"start, the account exists", "resume downloads",
                                      "stop, disconnects 0"}));
  EXPECT_GE(service_.disconnects(), 1);
}

TEST_F(LifecycleTest, TheStartMakesTheFilesTheAccountAndTheBackupFolder) {
  Start();
  for (const char* file : {kConfigFile, kFilterFile, kFolderFile, kLocalFile, kStatisticFile}) {
    EXPECT_TRUE(Exists(dir_.File(file))) << file;
  }
  struct stat info {};
  // Uses stat because Exists would also accept a plain file of that name.
  ASSERT_EQ(::stat(dir_.File(kPimBackupFolder).c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  ASSERT_EQ(OpenMessagingSession(*store_, session), S_OK);
  EXPECT_EQ(FindClientStore(*session, store), S_OK);
  // The whole state value is compared, so no other state bit may be set after a first start.
  EXPECT_EQ(app_->GetServiceState(), ServiceState::kNoActiveAccount);
  EXPECT_EQ(app_->GetProgramDirectory(), dir_.path());
}

TEST_F(LifecycleTest, AnAccountThatCannotBeMadeIsReturnedButTheClientRuns) {
  AppOptions options = Options();
  options.makeMessageService = [this](const std::string&) {
    auto store = std::make_unique<MemoryMessageService>();
    store->SetLogonResult(MAPI_E_END_OF_SESSION);
    // The application owns the service it gets here; the fixture keeps only a plain pointer to it.
    store_ = store.get();
    return store;
  };
  app_ = std::make_unique<OrvantideApp>(std::move(options));
  // The logon error comes back from Initialize, yet the client keeps running. Later work on the
  // store, such as the clean-up below, meets the same error and returns it.
  EXPECT_EQ(app_->Initialize(), MAPI_E_END_OF_SESSION);
  EXPECT_TRUE(app_->IsRunning());
  EXPECT_EQ(app_->CleanClientStore(-1), MAPI_E_END_OF_SESSION);
}

TEST_F(LifecycleTest, AnEngineThatCannotStartLeavesNothingRunning) {
  service_.FailInitialize(E_OUTOFMEMORY);
  app_ = std::make_unique<OrvantideApp>(Options());
  EXPECT_EQ(app_->Initialize(), E_OUTOFMEMORY);
  EXPECT_FALSE(app_->IsRunning());
  // Shutdown after a failed start must still leave no mark, or the next start would report a
  // failed run.
  app_->Shutdown();
  EXPECT_FALSE(Exists(dir_.File(kErrorMarkFile)));
}

}  // namespace
}  // namespace orv
