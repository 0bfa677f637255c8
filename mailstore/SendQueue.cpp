/*
 * Runs one thread that looks at the Outbox, posts the mail that is due and sleeps until the next
 * back-off ends or something wakes it. Posts from the mail listener and from a look go through the
 * same PostEvent, where the claim in posted_ keeps a mail from being posted twice; SendEnded and
 * LoggedIn release claims. mutex_ guards posted_, woken_ and stopping_, and is not held while the
 * store is read or the engine is called.
 */
#include "mailstore/SendQueue.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "base/Log.h"
#include "events/Events.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailProps.h"
#include "mailstore/SendBackoff.h"
#include "platform/Clock.h"
#include "store/EntryId.h"

namespace orv {
namespace {

// With nothing due the queue still looks once a day; every change it must
// act on wakes it before.
constexpr std::int64_t kIdleLookMs = 24 * 60 * 60 * 1000;

// The entry IDs of the mail in the Outbox; false when it cannot be read.
bool OutboxMail(IMsgStore& store, std::vector<EntryId>& ids) {
  std::unique_ptr<IMapiFolder> outbox;
  std::unique_ptr<ITable> table;
  if (OpenStoreFolder(store, PR_IPM_OUTBOX_ENTRYID, outbox) != S_OK ||
      outbox->GetContentsTable(table) != S_OK || table->SetColumns({PR_ENTRYID}) != S_OK) {
    return false;
  }
  std::vector<PropRow> rows;
  while (table->QueryRows(1, rows) == S_OK && rows.size() == 1) {
    if (rows[0].size() == 1 && rows[0][0].Holds(PR_ENTRYID)) ids.push_back(rows[0][0].AsBinary());
  }
  return true;
}

}  // namespace

SendQueue::SendQueue(IMessageService& service, Settings& settings)
    : service_(service), settings_(settings) {}

SendQueue::~SendQueue() { Stop(); }

void SendQueue::Start(IEventReporter& engine) {
  if (thread_.joinable()) return;
  // Set before the thread starts, because Look posts through it.
  engine_ = &engine;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = false;
    woken_ = true;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // thread_ stays unjoinable here, so a later Start tries again and Stop does nothing.
    logText("The queue of mail to send could not start: mail in the Outbox is not sent");
  }
}

void SendQueue::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // The lock is released by now, as Run needs mutex_ to see stopping_. The observer must not call
  // Stop, since it runs on the thread being joined.
  thread_.join();
}

void SendQueue::Wake() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

void SendQueue::LoggedIn() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // Mail claimed during an earlier login may be posted again.
    posted_.clear();
  }
  Wake();
}

void SendQueue::SendEnded(const std::string& entryId) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    posted_.erase(entryId);
  }
  Wake();
}

bool SendQueue::Claim(const std::string& entryId) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Test and record happen under one lock, so of two callers with the same mail just one gets
  // true.
  return posted_.insert(entryId).second;
}

Result SendQueue::PostEvent(std::unique_ptr<IEvent> event) {
  if (engine_ == nullptr) return E_FAIL;
  const auto* send = dynamic_cast<const EventSendEmail*>(event.get());
  if (send == nullptr) return engine_->PostEvent(std::move(event));
  // Logged out it waits in the Outbox: the look counts it, the login
  // posts it.
  if (!settings_.Lock()->loggedIn) {
    Wake();
    return S_OK;
  }
  // Copied before the event is moved away: the claim has to be released by this text if the post
  // fails.
  const std::string entryId = send->entryId;
  if (!Claim(entryId)) return S_OK;
  const Result result = engine_->PostEvent(std::move(event));
  if (result != S_OK) {
    std::lock_guard<std::mutex> guard(mutex_);
    posted_.erase(entryId);
  }
  return result;
}

Result SendQueue::CancelEvent(const IEvent* event) {
  return engine_ != nullptr ? engine_->CancelEvent(event) : E_FAIL;
}

void SendQueue::OnOperationResult(Result code) {
  if (engine_ != nullptr) engine_->OnOperationResult(code);
}

void SendQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  // Each pass looks once: woken, or the wait for a back-off ended.
  while (!stopping_) {
    // Cleared before the look, so that a wake during it stays set and ends the next wait.
    woken_ = false;
    // Look takes mutex_ itself, through PostEvent as well, and would deadlock if it were still
    // held here.
    lock.unlock();
    const std::int64_t nextUtcMs = Look();
    lock.lock();
    // From the time of the next attempt, read now: time that passed during
    // the look counts.
    std::int64_t waitMs = kIdleLookMs;
    if (nextUtcMs > 0) {
      waitMs = std::min(waitMs, nextUtcMs - UnixMsFromFileTime(Clock().UtcNow()));
    }
    const std::int64_t deadline = Clock().SteadyMs() + waitMs;
    Clock().WaitUntil(changed_, lock, deadline, [&] { return woken_ || stopping_; });
  }
}

std::int64_t SendQueue::Look() {
  SendQueueState state;
  std::int64_t nextUtcMs = 0;
  const bool loggedIn = settings_.Lock()->loggedIn;
  std::unique_ptr<IMsgSession> session;
  std::unique_ptr<IMsgStore> store;
  std::vector<EntryId> ids;
  const Result opened = OpenClientStore(service_, session, store);
  if (opened != S_OK || !OutboxMail(*store, ids)) {
    // Tried again in a minute: a store that cannot be read now may be
    // readable then.
    logNumber("The queue of mail to send could not read the Outbox: ", opened);
    return UnixMsFromFileTime(Clock().UtcNow()) + kMinuteMs;
  }
  std::set<std::string> posted;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A copy, so that the store is read without the lock.
    posted = posted_;
  }
  std::vector<std::unique_ptr<IEvent>> due;
  const std::int64_t nowMs = UnixMsFromFileTime(Clock().UtcNow());
  for (const EntryId& id : ids) {
    std::unique_ptr<IMessage> message;
    if (store->OpenMessage(id, message) != S_OK) continue;
    ++state.waiting;
    const std::string text = EntryIdToText(id);
    if (ReadLong(*message, PROP_HANDED_TO_SERVICE) == 1 || posted.count(text) != 0) {
      ++state.sending;
      continue;
    }
    const std::optional<FileTime> next = ReadTime(*message, PROP_SEND_NEXT_TRY);
    const std::int64_t nextMs = next ? UnixMsFromFileTime(*next) : 0;
    if (nextMs > nowMs) {
      ++state.backingOff;
      // Keeps the earliest: with mails due in 5 and 2 minutes, nextTryMs ends as 120000.
      if (nextUtcMs == 0 || nextMs < nextUtcMs) nextUtcMs = nextMs;
      state.nextTryMs = nextUtcMs - nowMs;
      continue;
    }
    if (!loggedIn) {
      ++state.loggedOut;
      continue;
    }
    ++state.sending;
    due.push_back(std::make_unique<EventSendEmail>(text));
  }
  for (std::unique_ptr<IEvent>& event : due) {
    // Goes through the queue's own PostEvent, since the listener may have claimed the mail after
    // posted_ was copied; the event is then dropped with S_OK.
    const Result result = PostEvent(std::move(event));
    if (result != S_OK) logNumber("A mail to send could not be handed to the engine: ", result);
  }
  if (state != reported_) {
    reported_ = state;
    if (observer_) observer_(state);
  }
  return nextUtcMs;
}

}  // namespace orv
