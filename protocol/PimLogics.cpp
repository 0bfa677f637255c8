#include "protocol/PimLogics.h"

#include "protocol/PimFrame.h"

namespace orv {

namespace {

constexpr LogicEntry kEntries[] = {
    {kCatPim, kOpFetch, &MakeLogic<LogicFetchPim, EventFetchPim>},
    {kCatPim, kOpUpdate, &MakeLogic<LogicUpdatePim, EventUpdatePim>},
};

}  // namespace

std::span<const LogicEntry> PimLogics() { return kEntries; }

}  // namespace orv
