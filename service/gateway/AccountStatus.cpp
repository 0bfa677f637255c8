#include "service/gateway/AccountStatus.h"

namespace orv::service {

Result SetCheckedStatus(Store& store, const std::string& user, std::int64_t id, int status,
                        bool& changed) {
  changed = false;
  MailboxAccount account;
  Result result = store.accounts().Find(user, id, account);
  if (result != S_OK || account.status == status) return result;
  result = store.accounts().SetStatus(user, id, status);
  if (result != S_OK) return result;
  changed = true;
  return store.notices().Notify(user, "ACCOUNTSTATUS");
}

}  // namespace orv::service
