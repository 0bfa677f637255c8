/*
 * Picks an account to send from: the default, else the first with status 0, else the first of all.
 */
#include "app/SendAccount.h"

#include <algorithm>

namespace orv {

const MailAccount* FallbackSendAccount(const SettingsData& settings) {
  if (const MailAccount* account = settings.DefaultAccount()) return account;
  const std::vector<MailAccount>& accounts = settings.accounts;
  if (accounts.empty()) return nullptr;
  const auto usable = std::find_if(accounts.begin(), accounts.end(),
                                   [](const MailAccount& a) { return a.status == 0; });
  // The pointer refers into the settings' own list, so it must not outlive a change to it.
  return usable != accounts.end() ? &*usable : &accounts.front();
}

}  // namespace orv
