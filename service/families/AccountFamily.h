// The mailbox account family: the user's accounts (type "Account": Fetch,
// Create, Update, Delete), their states ("AccountStatus"), the server
// settings for an address ("MailConfig") and the public mailboxes
// ("MailBox"). Every change announces "ACCOUNT".
#pragma once

#include "platform/ResultCodes.h"
#include "service/families/MxmlCall.h"
#include "service/families/MxmlReply.h"
#include "service/families/ServiceContext.h"

namespace orv::service {

Result HandleFetchAccount(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleCreateAccount(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleUpdateAccount(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleDeleteAccount(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleFetchAccountStatus(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleFetchMailConfig(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleFetchMailBox(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

}  // namespace orv::service
