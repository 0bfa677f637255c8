// The procedures of the sender filter screens, which a command line can run
// as well: plain records in, the message to tell or the event to hand to
// the engine out.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "config/Settings.h"
#include "events/IEvent.h"
#include "platform/MessageRegistry.h"
#include "platform/ResultCodes.h"

namespace orv {

constexpr std::int32_t kBlackList = 1;
constexpr std::int32_t kWhiteList = 2;
// The filter modes of the sync settings' filter type.
constexpr std::int32_t kNoFiltering = 0;

enum class FilterMessage {
  kNone,
  kAddressEmpty,  // adding: nothing typed
  kAddressWrong,
  kNoSelection,
  kWhiteListEmpty,  // white-list filtering without a white-list entry
  // Results.
  kExists,  // the service holds the address already (414)
  kAdded,
  kAddFailed,
  kChanged,
  kChangeFailed,
  kRemoved,
  kRemoveFailed,
};

// A message, or the event that carries the change (never both).
struct FilterStep {
  FilterMessage message = FilterMessage::kNone;
  std::unique_ptr<IEvent> event;
};

// A new entry of `type` (black or white list): the address is required and
// must meet the address rule; its spaces are removed.
FilterStep AddFilter(std::int32_t type, std::string_view address, WindowHandle window);
// `entry` with a new type and address: empty or breaking the address rule
// is refused; the address is taken as typed.
FilterStep ModifyFilter(const SenderFilter& entry, std::int32_t type, std::string_view address,
                        WindowHandle window);
// The removal of the chosen entry (null: none), after the user confirmed it.
FilterStep RemoveFilter(const SenderFilter* chosen, WindowHandle window);
// A new filter mode (-1: none chosen). White-list filtering needs a
// white-list entry; the update is posted also when the mode stays.
FilterStep ChangeFilterMode(const SettingsData& settings, std::int32_t mode, WindowHandle window);

enum class FilterOperation { kAdd, kChange, kRemove };
FilterMessage FilterResultMessage(FilterOperation operation, Result code);

}  // namespace orv
