// The notice a mail system's bounce would be: a short mail in the client's
// Inbox that says which mail was not sent and why, written when the client
// gives a mail up (it went back to Drafts).
#pragma once

#include <string>

#include "platform/ResultCodes.h"
#include "store/IMsgStore.h"

namespace orv {

// Who the notice is from, as the store keeps senders.
constexpr char kSendNoticeSender[] = "\"Mail Delivery System\"<mailer-daemon@localhost>";

struct UnsentMail {
  std::string subject;
  std::string to;  // the TO addresses, joined with ", "
};

// Writes the notice for `mail` into the Inbox of `store`, unread; `reason`
// is one sentence without its full stop.
Result WriteSendNotice(IMsgStore& store, const UnsentMail& mail, const std::string& reason);

}  // namespace orv
