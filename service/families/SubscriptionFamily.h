// The subscription family: the RSS catalogue with the user's marks and own
// feeds (type "rss": Fetch, Create, Update; a change announces "RSS") and
// the news-flash subscription ("NewsFlash": Fetch, Update; a change
// announces "NEWSFLASH").
#pragma once

#include <string_view>

#include "platform/ResultCodes.h"
#include "service/families/MxmlCall.h"
#include "service/families/MxmlReply.h"
#include "service/families/ServiceContext.h"

namespace orv::service {

Result HandleFetchRss(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleCreateRss(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleUpdateRss(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleFetchNewsFlash(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);
Result HandleUpdateNewsFlash(ServiceContext& context, const MxmlCall& call, MxmlReply& reply);

// A feed's name (1 to 128 bytes, no control characters) and address (an
// http or https URL of at most 1024 bytes), for the client and the
// command line alike.
bool ValidFeedName(std::string_view name);
bool ValidFeedAddress(std::string_view address);

}  // namespace orv::service
