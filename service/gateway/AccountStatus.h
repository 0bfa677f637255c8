// The status a check of a mailbox gives its account, and the one place
// that sets it: working (the server took the login), being checked, login
// refused, server unreachable. Each change is announced to the user's
// client with "ACCOUNTSTATUS", so the mailbox screens show it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ResultCodes.h"
#include "service/base/ServiceCodes.h"
#include "service/store/MailboxAccount.h"
#include "service/store/Store.h"

namespace orv::service {

constexpr int kAccountWorking = 0;
constexpr int kAccountChecking = kAccountPending;
constexpr int kAccountLoginRefused = 2;
constexpr int kAccountUnreachable = 3;

// Sets the status of account `id` of `user` to `status` after a check and
// announces it, when it differs from the stored one; `changed` says
// whether it did. A working login also proves the account's address
// (AccountStore::MarkAddressProven). kErrorNoSuchEntry when the account is
// gone.
Result SetCheckedStatus(Store& store, const std::string& user, std::int64_t id, int status,
                        bool& changed);

}  // namespace orv::service
