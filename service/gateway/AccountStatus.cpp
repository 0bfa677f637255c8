#include "service/gateway/AccountStatus.h"

namespace orv::service {

Result SetCheckedStatus(Store& store, const std::string& user, std::int64_t id, int status,
                        bool& changed) {
  changed = false;
  MailboxAccount account;
  Result result = store.accounts().Find(user, id, account);
  if (result != S_OK) return result;
  // A login to the account's server proves that its address is the user's;
  // an address another user owns stays theirs.
  if (status == kAccountWorking && !account.owned) {
    result = store.accounts().MarkAddressProven(user, id);
    if (result != S_OK && result != E_ENTRY_EXISTS) return result;
  }
  if (account.status == status) return S_OK;
  result = store.accounts().SetStatus(user, id, status);
  if (result != S_OK) return result;
  changed = true;
  return store.notices().Notify(user, "ACCOUNTSTATUS");
}

}  // namespace orv::service
