#include "mailstore/MailListener.h"

#include <system_error>

#include "base/Log.h"
#include "mailstore/CEMailStoreAdviseSink.h"
#include "mailstore/ClientStore.h"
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
    loop_ = std::make_unique<MessageLoop>();
    thread_ = std::thread([this, loop = loop_.get()] { Run(*loop); });
  } catch (const std::bad_alloc&) {
    loop_.reset();
    return E_OUTOFMEMORY;
  } catch (const std::system_error&) {
    loop_.reset();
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
  loop_->Quit();
  thread_.join();
  loop_.reset();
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
    sink = std::make_shared<CEMailStoreAdviseSink>(*store, engine_, settings_, std::move(outbox));
    result = store->Advise(kAdviseAllObjectEvents, sink, loop, connection);
  } else {
    logNumber("The mail listener found no client store: ", result);
  }
  Started(result);
  if (result == S_OK) {
    loop.Run();
    (void)store->Unadvise(connection);  // the store closes next, which ends the connection anyway
  }
  sink.reset();
  logText("邮件处理器监听线程已退出");
}

}  // namespace orv
