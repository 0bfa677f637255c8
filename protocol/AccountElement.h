// The `account` element of the account family: the attributes a create or
// an update request carries, in the order the service reads them, and the
// account a list answer describes.
#pragma once

#include <tinyxml2.h>

#include "config/Settings.h"

namespace orv {

enum class AccountRequest {
  kCreate,  // leads with `address`; the service gives the identity
  kUpdate,  // leads with `identity`; the address cannot change
};

// Writes the account's attributes onto `element`. A public mailbox
// (mailbox type 1) carries its mailbox id; any other the server settings.
void WriteAccountAttributes(tinyxml2::XMLElement& element, const MailAccount& account,
                            AccountRequest kind);

// The account an answer's `account` element describes: absent texts are
// empty, absent numbers and flags 0, an absent mailbox type 1.
MailAccount ReadAccount(const tinyxml2::XMLElement& element);

}  // namespace orv
