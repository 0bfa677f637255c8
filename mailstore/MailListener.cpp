#include "mailstore/MailListener.h"

#include <system_error>

#include "base/Log.h"
#include "mailstore/CEMailStoreAdviseSink.h"
#include "mailstore/ClientStore.h"
#include "mailstore/DownloadResume.h"
#include "mailstore/MailProps.h"

namespace orv {

MailListener::MailListener(IMessageService& service, IEventReporter& engine, Settings& settings)
    : service_(service), engine_(engine), settings_(settings) {}

MailListener::~MailListener() { Stop(); }

Result MailListener::Start() {
  if (thread_.joinable()) return S_OK;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    started_.reset();
  }
  try {
    auto loop = std::make_unique<MessageLoop>();
    MessageLoop* running = loop.get();
    {
      std::lock_guard<std::mutex> guard(mutex_);
      loop_ = std::move(loop);
    }
    thread_ = std::thread([this, running] { Run(*running); });
  } catch (const std::bad_alloc&) {
    DropLoop();
    return E_OUTOFMEMORY;
  } catch (const std::system_error&) {
    DropLoop();
    return E_FAIL;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  startedChanged_.wait(lock, [&] { return started_.has_value(); });
  const Result result = *started_;
  lock.unlock();
  if (result != S_OK) Stop();
  return result;
}

void MailListener::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    loop_->Quit();
  }
  thread_.join();
  DropLoop();
}

void MailListener::DropLoop() {
  std::lock_guard<std::mutex> guard(mutex_);
  loop_.reset();
}

void MailListener::ResumeDownloads() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (!loop_) return;
  // After the quit message the task is dropped: the thread is ending.
  static_cast<void>(loop_->Post([this] {
    if (store_ == nullptr) return;
    const Result result = ::orv::ResumeDownloads(*store_, engine_);
    if (result != S_OK) logNumber("Not every unfinished download could be asked for: ", result);
  }));
}

void MailListener::Started(Result result) {
  std::lock_guard<std::mutex> guard(mutex_);
  started_ = result;
  startedChanged_.notify_all();
}

void MailListener::Run(MessageLoop& loop) {
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  Result result = OpenClientStore(service_, session, store);
  std::shared_ptr<CEMailStoreAdviseSink> sink;
  std::uint32_t connection = 0;
  if (result == S_OK) {
    EntryId outbox;
    if (RoleFolderId(*store, PR_IPM_OUTBOX_ENTRYID, outbox) != S_OK) {
      logText("The mail listener found no Outbox: mail put there is not sent");
    }
    // Before the sink listens: these changes are not requests of the user.
    if (const Result cleared = ClearLeftFetchMarks(*store); cleared != S_OK) {
      logNumber("Not every fetch mark of an earlier run could be cleared: ", cleared);
    }
    sink = std::make_shared<CEMailStoreAdviseSink>(*store, engine_, settings_, std::move(outbox));
    result = store->Advise(kAdviseAllObjectEvents, sink, loop, connection);
  } else {
    logNumber("The mail listener found no client store: ", result);
  }
  Started(result);
  if (result == S_OK) {
    store_ = store.get();
    loop.Run();
    store_ = nullptr;
    (void)store->Unadvise(connection);  // the store closes next, which ends the connection anyway
  }
  sink.reset();
  logText("邮件处理器监听线程已退出");
}

}  // namespace orv
