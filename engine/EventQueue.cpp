/*
 * Keeps waiting events in a list that is sorted on insertion, so taking the next one is just
 * removing the front. Each operation holds the queue's mutex for its whole search or change, and
 * events taken out are handed to the caller as owners. Match functions run under that mutex, which
 * is not recursive, so they must not call back into the queue.
 */
#include "engine/EventQueue.h"

#include <algorithm>

namespace orv {

void EventQueue::push(std::unique_ptr<IEvent> event, EventAttempts attempts) {
  if (!event) return;
  std::lock_guard<std::mutex> guard(mutex_);
  // Read before the event is moved into its entry. With priorities 5, 3, 1 waiting, a new 3 goes
  // between the 5 and the old 3; a new 0 finds no place and goes last.
  const std::int32_t priority = event->priority;
  const auto place = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.event->priority <= priority;
  });
  entries_.insert(place, Entry{std::move(event), attempts});
}

EventQueue::Entry EventQueue::pop() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (entries_.empty()) return Entry{};
  Entry first = std::move(entries_.front());
  entries_.pop_front();
  return first;
}

bool EventQueue::empty() {
  std::lock_guard<std::mutex> guard(mutex_);
  return entries_.empty();
}

std::size_t EventQueue::size() {
  std::lock_guard<std::mutex> guard(mutex_);
  return entries_.size();
}

std::unique_ptr<IEvent> EventQueue::remove(const IEvent* event) {
  std::lock_guard<std::mutex> guard(mutex_);
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return entry.event.get() == event; });
  if (found == entries_.end()) return nullptr;
  // Only the event is handed back; its attempt counts are dropped with the entry.
  std::unique_ptr<IEvent> removed = std::move(found->event);
  entries_.erase(found);
  return removed;
}

std::vector<std::unique_ptr<IEvent>> EventQueue::removeCategory(std::int32_t category) {
  return removeIf([category](const IEvent& event) { return event.category == category; });
}

std::vector<std::unique_ptr<IEvent>> EventQueue::removeIf(
    const std::function<bool(const IEvent&)>& match) {
  std::vector<std::unique_ptr<IEvent>> removed;
  std::lock_guard<std::mutex> guard(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (match(*it->event)) {
      removed.push_back(std::move(it->event));
      // erase returns the following entry, so the loop must not advance again here.
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  return removed;
}

void EventQueue::clear() {
  // Declared outside the locked block, so the events are destroyed after the mutex is released and
  // their destructors do not run under it.
  std::list<Entry> dropped;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    dropped.swap(entries_);
  }
}

std::optional<std::int32_t> EventQueue::categoryOf(const IEvent* event) {
  std::lock_guard<std::mutex> guard(mutex_);
  for (const Entry& entry : entries_) {
    // The caller's pointer may be stale; the category is read through the queue's own entry.
    if (entry.event.get() == event) return entry.event->category;
  }
  return std::nullopt;
}

bool EventQueue::firstIs(const std::function<bool(const IEvent&)>& match) {
  std::lock_guard<std::mutex> guard(mutex_);
  return !entries_.empty() && match(*entries_.front().event);
}

bool EventQueue::any(const std::function<bool(const IEvent&)>& match) {
  std::lock_guard<std::mutex> guard(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& entry) { return match(*entry.event); });
}

}  // namespace orv
