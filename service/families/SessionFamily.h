// The session family: registering, logging in, the keep-alive that tells
// the client what changed, the profile report that answers with an
// upgrade offer, user verification by ticket, and the password change
// (type "Password"). Each handler follows the Handler contract of Routes.h.
#pragma once

#include "service/families/Routes.h"

namespace orv::service {

// username, password, partnerid -> sessionid; 403 when the name is taken.
Result HandleRegister(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
// username, password -> sessionid; 404 unknown user, 405 wrong password,
// 406 when the user's state does not allow logging in.
Result HandleLogin(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
// -> one element per pending keyword, each keyword answered once.
Result HandleNoop(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
// platform ... partnerid -> `upgrade` (url, ismust) when one is announced.
Result HandleProfile(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
// ticket -> nothing; a fresh, well-formed ticket is accepted once.
Result HandleVerifyUser(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
// type "Password": password value= -> nothing; the new password is stored.
Result HandleUpdatePassword(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

}  // namespace orv::service
