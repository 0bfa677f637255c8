// The mail family's Create (type "Email"): a mail a client sends. It is
// taken only from one of the user's own accounts with status 0, rebuilt as
// an RFC 5322 message, delivered to every recipient who is a user of this
// service (as `deliver` does, with the keyword for new mail) and handed to
// the local mail system for the others through the outgoing queue (`outbox
// list`), which --sendmail works off; a mail that cannot be queued is
// answered with an error, so the client keeps it.
#pragma once

#include "service/families/Routes.h"

namespace orv::service {

// 412 for an account that is not the user's, 500 for one whose status is
// not 0, 400 for a request without head, body or its parts or without a
// recipient address.
Result HandleSendMail(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

}  // namespace orv::service
