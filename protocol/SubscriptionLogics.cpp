// The subscription family: the RSS catalogue and the user's feeds, and the
// news-flash subscription (categories 12 and 15).
#include <span>

#include "events/Events.h"
#include "protocol/LogicCreateRss.h"
#include "protocol/LogicFetchNewsFlash.h"
#include "protocol/LogicFetchRss.h"
#include "protocol/LogicTable.h"
#include "protocol/LogicUpdateNewsFlash.h"
#include "protocol/LogicUpdateRss.h"

namespace orv {

namespace {

constexpr LogicEntry kSubscriptionLogics[] = {
    {kCatRss, kOpFetch, &MakeLogic<LogicFetchRss, EventFetchRss>},
    {kCatRss, kOpCreate, &MakeLogic<LogicCreateRss, EventCreateRss>},
    {kCatRss, kOpUpdate, &MakeLogic<LogicUpdateRss, EventUpdateRss>},
    {kCatNewsFlash, kOpFetch, &MakeLogic<LogicFetchNewsFlash, EventFetchNewsFlash>},
    {kCatNewsFlash, kOpUpdate, &MakeLogic<LogicUpdateNewsFlash, EventUpdateNewsFlash>},
};

}  // namespace

std::span<const LogicEntry> SubscriptionLogics() { return kSubscriptionLogics; }

}  // namespace orv
