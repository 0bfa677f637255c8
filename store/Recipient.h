// One recipient of a message, as ModifyRecipients adds it. The recipient
// table gives the same fields as PR_RECIPIENT_TYPE, PR_DISPLAY_NAME,
// PR_EMAIL_ADDRESS and PR_ADDRTYPE.
#pragma once

#include <cstdint>
#include <string>

#include "store/PropTags.h"

namespace orv {

struct Recipient {
  std::int32_t type = MAPI_TO;  // MAPI_TO, MAPI_CC or MAPI_BCC
  std::string displayName;      // may be empty
  std::string emailAddress;     // may be empty
  std::string addressType = "SMTP";

  bool operator==(const Recipient&) const = default;
};

}  // namespace orv
