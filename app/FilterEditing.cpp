/*
 * Turns a choice made on the sender filter screens into either a refusal or one event that owns a
 * changed copy of the data. The settings and the chosen entry are only read, so a refused or
 * failed change leaves them as they were. Once the event's result code arrives,
 * FilterResultMessage picks the text for it.
 */
#include "app/FilterEditing.h"

#include <algorithm>

#include "app/MailAddressRule.h"
#include "events/Events.h"

namespace orv {

namespace {
FilterStep Message(FilterMessage message) { return FilterStep{message, nullptr}; }
}  // namespace

FilterStep AddFilter(std::int32_t type, std::string_view address, WindowHandle window) {
  if (address.empty()) return Message(FilterMessage::kAddressEmpty);
  if (!IsValidMailAddress(address)) return Message(FilterMessage::kAddressWrong);
  SenderFilter entry;
  entry.type = type;
  entry.address = WithoutSpaces(address);
  return FilterStep{FilterMessage::kNone,
                    std::make_unique<EventCreateFilter>(std::move(entry), window)};
}

FilterStep ModifyFilter(const SenderFilter& entry, std::int32_t type, std::string_view address,
                        WindowHandle window) {
  if (address.empty() || !IsValidMailAddress(address)) return Message(FilterMessage::kAddressWrong);
  // Starting from a copy keeps the entry's identity, while AddFilter starts from a blank entry.
  SenderFilter changed = entry;
  changed.type = type;
  changed.address = std::string(address);
  return FilterStep{FilterMessage::kNone,
                    std::make_unique<EventUpdateFilter>(std::move(changed), window)};
}

FilterStep RemoveFilter(const SenderFilter* chosen, WindowHandle window) {
  if (chosen == nullptr) return Message(FilterMessage::kNoSelection);
  return FilterStep{FilterMessage::kNone,
                    std::make_unique<EventDeleteFilter>(chosen->identity, window)};
}

FilterStep ChangeFilterMode(const SettingsData& settings, std::int32_t mode, WindowHandle window) {
  // Modes run from 0 to 2, so -1 and 3 are both refused as no selection.
  if (mode < kNoFiltering || mode > kWhiteList) return Message(FilterMessage::kNoSelection);
  const bool hasWhite = std::any_of(settings.filters.begin(), settings.filters.end(),
                                    [](const SenderFilter& f) { return f.type == kWhiteList; });
  // Black-list entries do not count: a list holding nothing else still gives kWhiteListEmpty.
  if (mode == kWhiteList && !hasWhite) return Message(FilterMessage::kWhiteListEmpty);
  // The event carries the whole sync record, so the other settings are copied along unchanged.
  SyncConfig sync = settings.sync;
  sync.filterType = mode;
  return FilterStep{FilterMessage::kNone,
                    std::make_unique<EventUpdateSyncConfig>(std::move(sync), window)};
}

FilterMessage FilterResultMessage(FilterOperation operation, Result code) {
  const bool ok = code == S_OK;
  switch (operation) {
    case FilterOperation::kAdd:
      if (ok) return FilterMessage::kAdded;
      // An existing address has its own message for adding alone; a change that ends with this
      // code gives kChangeFailed.
      return code == E_ENTRY_EXISTS ? FilterMessage::kExists : FilterMessage::kAddFailed;
    case FilterOperation::kChange:
      return ok ? FilterMessage::kChanged : FilterMessage::kChangeFailed;
    case FilterOperation::kRemove:
      return ok ? FilterMessage::kRemoved : FilterMessage::kRemoveFailed;
  }
  return FilterMessage::kNone;
}

}  // namespace orv
