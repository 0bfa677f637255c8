// The mail family: the list of new mail (type "Message") and the fetch of a
// mail's head, body, body ranges and attachment ranges (type "Email"). Each
// handler follows the Handler contract of Routes.h.
#pragma once

#include "service/families/Routes.h"

namespace orv::service {

// -> one <message identity= mtype=> per listed mail (mtype 2 for RSS mail).
Result HandleListMail(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
// identity value= with parts Head, Body [position length], Attachment order
// position length -> <email> with what was asked for and its binary parts;
// a mail whose head was sent is no longer listed. 412 for a mail or an
// attachment the user does not have.
Result HandleFetchMail(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

}  // namespace orv::service
