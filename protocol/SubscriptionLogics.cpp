#include "protocol/SubscriptionLogics.h"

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
