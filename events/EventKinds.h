// Questions the engine asks about an event.
#pragma once

#include <string>

#include "events/IEvent.h"

namespace orv {

inline bool IsLogin(const IEvent& event) {
  // Both fields are compared, since an operation code such as kOpFetch is used in several
  // categories.
  return event.category == kCatSession && event.operation == kOpLogin;
}

inline bool IsLoginOrRegister(const IEvent& event) {
  return event.category == kCatSession &&
         (event.operation == kOpLogin || event.operation == kOpRegister);
}

inline bool IsKeepAlive(const IEvent& event) {
  return event.category == kCatSession && event.operation == kOpNoop;
}

// A new-mail fetch (EventFetchNewEmail).
inline bool IsNewMailFetch(const IEvent& event) {
  // The cast gives null for events outside the mail download family; the kind then separates new
  // mail from body and attachment fetches.
  const auto* fetch = dynamic_cast<const EventFetchEmail*>(&event);
  return fetch != nullptr && fetch->GetFetchKind() == kFetchNewMail;
}

inline bool IsNewMailFetchOf(const IEvent& event, const std::string& identity) {
  // The static_cast is valid only because IsNewMailFetch is evaluated first and has proved the
  // type.
  return IsNewMailFetch(event) && static_cast<const EventFetchEmail&>(event).identity == identity;
}

}  // namespace orv
