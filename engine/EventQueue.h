// The waiting events, ordered by priority, with a lock of their own. A new
// event goes in front of the first waiting event whose priority is less than
// or equal to its own, so higher priorities run first and, among equal
// priorities, the newest runs first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "events/IEvent.h"

namespace orv {

// What the engine has already met while running one event; travels with the
// event while it waits to be run again.
struct EventAttempts {
  int sessionExpired = 0;     // 407 answers in a row
  int unreadable = 0;         // E_WRONG_RESPONSE answers
  int transportFailures = 0;  // failures below the protocol
};

class EventQueue {
 public:
  struct Entry {
    std::unique_ptr<IEvent> event;  // null when the queue was empty
    EventAttempts attempts;
  };

  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // Takes the event (null is ignored) and inserts it by the ordering rule.
  void push(std::unique_ptr<IEvent> event, EventAttempts attempts = {});
  // Removes and returns the first event.
  Entry pop();
  bool empty();
  std::size_t size();
  // Takes that very event out of the queue and hands it back; null when it
  // does not wait here.
  std::unique_ptr<IEvent> remove(const IEvent* event);
  // Takes every waiting event of the category out and hands them back.
  std::vector<std::unique_ptr<IEvent>> removeCategory(std::int32_t category);
  // Takes every waiting event that matches out and hands them back.
  std::vector<std::unique_ptr<IEvent>> removeIf(const std::function<bool(const IEvent&)>& match);
  // Deletes every waiting event.
  void clear();
  // The category of that very event while it waits; the pointer is only
  // compared, never followed, unless the event is found.
  std::optional<std::int32_t> categoryOf(const IEvent* event);
  // True when some waiting event matches.
  bool any(const std::function<bool(const IEvent&)>& match);
  // True when the first waiting event matches (false when none waits).
  bool firstIs(const std::function<bool(const IEvent&)>& match);

 private:
  std::mutex mutex_;
  std::list<Entry> entries_;
};

}  // namespace orv
