// The settings family: the user's sync settings (type "Configuration":
// Fetch, Update; a change announces "CONFIGURATION") and sender filters
// ("Filter": Fetch, Create, Update, Delete; a change announces "FILTER").
#pragma once

#include "platform/ResultCodes.h"
#include "service/families/MxmlCall.h"
#include "service/families/MxmlReply.h"
#include "service/families/ServiceContext.h"

namespace orv::service {

Result HandleFetchConfiguration(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleUpdateConfiguration(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleFetchFilter(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleCreateFilter(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleUpdateFilter(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleDeleteFilter(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

}  // namespace orv::service
