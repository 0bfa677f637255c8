// How a message becomes a user's mail, for `deliver` and the collectors
// alike: parsed with GMime, given the time of delivery when it has no
// Date, stored under the user's next identity and announced with
// "MESSAGE" at once; or, when the user's sender filters hold it back, kept
// as held mail and never announced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ResultCodes.h"
#include "service/base/ServiceCodes.h"
#include "service/gateway/HeldMailStore.h"
#include "service/store/Store.h"

namespace orv::service {

// The bytes are not a mail message.
constexpr Result kErrorNotMail = kErrorBadRequest;

struct TakenMail {
  bool held = false;
  std::int64_t identity = 0;  // the mail's identity, or the held mail's id
  bool announced = true;      // false: stored, but the tunnels could not be told
  bool repeated = false;      // the same delivery was stored before (announced again)
};

// What makes a delivery the same one again within `windowMs` (see
// MailStore::Deliver); an empty key stores every mail taken.
struct DeliveryRepeat {
  std::string key;
  std::int64_t windowMs = 0;
};

// `origin` says where held mail came from ("delivered", "collected from
// ADDRESS"). kErrorNotMail; E_UNKNOWN_USER; E_FAIL when the database
// cannot take it now.
Result TakeMail(Store& store, HeldMailStore& held, const std::string& user, std::string_view bytes,
                bool rss, const std::string& origin, const DeliveryRepeat& repeat, TakenMail& out);

}  // namespace orv::service
