// Result codes the service answers beside the ones the client knows
// (403-407, 414, 424, 500 in platform/ResultCodes.h). The client shows its
// general failure text for them.
#pragma once

#include "platform/ResultCodes.h"

namespace orv::service {

// The request document breaks the protocol or carries an invalid value.
constexpr Result kErrorBadRequest = 400;
// A verification ticket that is out of date or was used before.
constexpr Result kErrorTicketRejected = 410;
// A limit of the user's is reached: the account limit of the sync settings,
// the size of an error report.
constexpr Result kErrorOverLimit = 409;
// The request names an entry (account, filter, mail domain, mail or
// attachment) that does not exist for the user.
constexpr Result kErrorNoSuchEntry = 412;

// Too many attempts: a login or registration that must wait (wrong
// passwords or registrations before it), or one that finds every hashing
// thread busy. Nothing was checked; the client may try again later.
constexpr Result kErrorTooManyAttempts = 429;

}  // namespace orv::service
