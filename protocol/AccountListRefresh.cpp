/*
 * Keeps one process-wide atomic flag that links an account creation to the next account download.
 */
#include "protocol/AccountListRefresh.h"

#include <atomic>

#include "events/Messages.h"
#include "platform/MessageRegistry.h"

namespace orv {
namespace {
std::atomic<bool> accountCreated{false};
}  // namespace

void MarkAccountCreated() { accountCreated.store(true); }

bool AccountCreatedMarked() { return accountCreated.load(); }

void RefreshAccountListIfCreated() {
  if (!accountCreated.load()) return;
  MessageRegistry& registry = MessageRegistry::Instance();
  const WindowHandle list = registry.FindWindow(kAccountListWindowClass);
  if (list == 0) return;
  // The mark falls only once the message is posted, so a closed list or a failed post leaves it
  // for a later download.
  if (registry.PostMessage(list, WM_QUERYENDSESSION, 0, 0)) accountCreated.store(false);
}

void ClearAccountCreated() { accountCreated.store(false); }

}  // namespace orv
