// The settings family: the sync settings, the sender filters and the error
// report (categories 3, 4 and 11).
#include <span>

#include "events/Events.h"
#include "protocol/LogicCreateFilter.h"
#include "protocol/LogicDeleteFilter.h"
#include "protocol/LogicErrorReport.h"
#include "protocol/LogicFetchFilter.h"
#include "protocol/LogicFetchSyncConfig.h"
#include "protocol/LogicTable.h"
#include "protocol/LogicUpdateFilter.h"
#include "protocol/LogicUpdateSyncConfig.h"

namespace orv {

namespace {

// Each entry ties a category and operation to one operation class and the event class it needs;
// MakeLogic returns null if the event is of another class. The error report takes every operation
// of its category, while a pair such as kCatSyncConfig with kOpCreate has no entry here.
constexpr LogicEntry kSettingsLogics[] = {
    {kCatFilter, kOpFetch, &MakeLogic<LogicFetchFilter, EventFetchFilter>},
    {kCatFilter, kOpCreate, &MakeLogic<LogicCreateFilter, EventCreateFilter>},
    {kCatFilter, kOpUpdate, &MakeLogic<LogicUpdateFilter, EventUpdateFilter>},
    {kCatFilter, kOpDelete, &MakeLogic<LogicDeleteFilter, EventDeleteFilter>},
    {kCatSyncConfig, kOpFetch, &MakeLogic<LogicFetchSyncConfig, EventFetchSyncConfig>},
    {kCatSyncConfig, kOpUpdate, &MakeLogic<LogicUpdateSyncConfig, EventUpdateSyncConfig>},
    {kCatErrorReport, kAnyOperation, &MakeLogic<LogicErrorReport, EventErrorReport>},
};

}  // namespace

// The span points at the table, which has static storage, so it stays valid after the return.
std::span<const LogicEntry> SettingsLogics() { return kSettingsLogics; }

}  // namespace orv
