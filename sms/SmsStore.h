// The SMS store: a store of the messaging system of its own, named "SMS",
// with the five standard folders.
#pragma once

#include <memory>

#include "store/IMessageService.h"

namespace orv {

inline constexpr char kSmsStoreName[] = "SMS";

// Logs on and opens the store "SMS"; on failure both stay empty.
Result OpenSmsStore(IMessageService& service, std::unique_ptr<IMsgSession>& session,
                    std::unique_ptr<IMsgStore>& store);

// Creates the SMS store, or the folders of it that are missing.
Result EnsureSmsStore(IMessageService& service);

}  // namespace orv
