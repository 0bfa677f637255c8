// The SMS backups (type "SMS"): Update keeps the messages a client uploads,
// folder by folder, by digest, and answers each with its errorcode; Fetch
// answers, folder by folder, the user's messages whose digests the request
// does not list (those the handset lacks).
#pragma once

#include <cstddef>

#include "platform/ResultCodes.h"
#include "service/families/MxmlCall.h"
#include "service/families/MxmlReply.h"
#include "service/families/ServiceContext.h"

namespace orv::service {

// Limits of one message; a message over them is answered with 409 and not
// kept, the others of the request still are.
constexpr std::size_t kMaxSmsContentBytes = 64 * 1024;
constexpr std::size_t kMaxSmsAddressBytes = 16 * 1024;
constexpr std::size_t kMaxSmsFolderBytes = 255;

Result HandleUpdateSms(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleFetchSms(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

}  // namespace orv::service
