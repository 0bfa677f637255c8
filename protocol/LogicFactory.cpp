#include "protocol/LogicFactory.h"

#include <new>
#include <span>

#include "platform/ShellOpen.h"
#include "protocol/AccountLogics.h"
#include "protocol/LogicTable.h"
#include "protocol/MailLogics.h"
#include "protocol/PimLogics.h"
#include "protocol/SessionLogics.h"
#include "protocol/SettingsLogics.h"
#include "protocol/SmsLogics.h"
#include "protocol/SubscriptionLogics.h"

namespace orv {

namespace {

// Every family's table; a new family adds its header above and its line
// here.
std::span<const LogicEntry> (*const kFamilies[])() = {
    &SessionLogics, &AccountLogics, &SettingsLogics, &SubscriptionLogics,
    &MailLogics,    &PimLogics,     &SmsLogics,
};

// The first match wins, in table order. A kAnyOperation entry placed ahead of a specific one of
// the same category would therefore hide it.
const LogicEntry* FindEntry(const IEvent& event) {
  for (const auto family : kFamilies) {
    for (const LogicEntry& entry : family()) {
      if (entry.category != event.category) continue;
      if (entry.operation == kAnyOperation || entry.operation == event.operation) return &entry;
    }
  }
  return nullptr;
}

}  // namespace

LogicFactory::LogicFactory(IEventReporter& reporter, Settings& settings, IUIConnecter* connecter,
                           std::string programDirectory, IIncomingMailWriter* incomingMail,
                           IOutgoingMailReader* outgoingMail, ISendQueue* sendQueue)
    : context_{reporter, settings,     connecter,    std::move(programDirectory),
               &OpenUrl, incomingMail, outgoingMail, sendQueue} {}

std::unique_ptr<ILogic> LogicFactory::CreateLogic(IEvent& event) {
  const LogicEntry* entry = FindEntry(event);
  if (entry == nullptr) return nullptr;
  // Running out of memory becomes null here, so callers handle it like an event without an entry.
  try {
    return entry->make(event, context_);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// LogicBase keeps its own copy of the context, so operations already created keep the old opener.
void LogicFactory::SetUrlOpener(UrlOpener opener) { context_.openUrl = std::move(opener); }

void LogicFactory::SetPimStore(IPimStore* store) { context_.pimStore = store; }
void LogicFactory::SetSmsMessages(IMessageService* service) { context_.smsMessages = service; }

}  // namespace orv
