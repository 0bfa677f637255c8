// The mailbox account family: the account list and its changes, the
// accounts' states, the server settings for an address and the public
// mailboxes (categories 2, 7, 8 and 13).
#include <span>

#include "events/Events.h"
#include "protocol/LogicCreateAccount.h"
#include "protocol/LogicDeleteAccount.h"
#include "protocol/LogicFetchAccount.h"
#include "protocol/LogicFetchAccountStatus.h"
#include "protocol/LogicFetchMailBox.h"
#include "protocol/LogicFetchMailConfig.h"
#include "protocol/LogicTable.h"
#include "protocol/LogicUpdateAccount.h"

namespace orv {

namespace {

constexpr LogicEntry kAccountLogics[] = {
    {kCatAccount, kOpFetch, &MakeLogic<LogicFetchAccount, EventFetchAccount>},
    {kCatAccount, kOpCreate, &MakeLogic<LogicCreateAccount, EventCreateAccount>},
    {kCatAccount, kOpUpdate, &MakeLogic<LogicUpdateAccount, EventUpdateAccount>},
    {kCatAccount, kOpDelete, &MakeLogic<LogicDeleteAccount, EventDeleteAccount>},
    {kCatAccountStatus, kAnyOperation,
     &MakeLogic<LogicFetchAccountStatus, EventFetchAccountStatus>},
    {kCatMailConfig, kAnyOperation, &MakeLogic<LogicFetchMailConfig, EventFetchMailConfig>},
    {kCatMailBox, kAnyOperation, &MakeLogic<LogicFetchMailBox, EventFetchMailBox>},
};

}  // namespace

std::span<const LogicEntry> AccountLogics() { return kAccountLogics; }

}  // namespace orv
