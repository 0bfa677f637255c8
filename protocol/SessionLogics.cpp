#include "protocol/SessionLogics.h"

namespace orv {

namespace {

constexpr LogicEntry kSessionLogics[] = {
    {kCatSession, kOpLogin, &MakeLogic<LogicLogin, EventLogin>},
    {kCatSession, kOpRegister, &MakeLogic<LogicRegister, EventRegister>},
    // The keep-alive event carries nothing, so any event of its pair will do.
    {kCatSession, kOpNoop, &MakeLogic<LogicNoop, IEvent>},
    {kCatSession, kOpProfile, &MakeLogic<LogicProfile, EventProfile>},
    {kCatSession, kOpVerifyUser, &MakeLogic<LogicVerifyUser, EventVerifyUser>},
    {kCatPassword, kAnyOperation, &MakeLogic<LogicUpdatePassWord, EventUpdatePassWord>},
};

}  // namespace

std::span<const LogicEntry> SessionLogics() { return kSessionLogics; }

}  // namespace orv
