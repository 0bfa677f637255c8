#include "protocol/AccountLogics.h"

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
