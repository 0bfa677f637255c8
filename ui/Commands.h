// The command numbers of the soft keys and menus, and the main window's own
// messages (those the engine sends are in events/Messages.h).
#pragma once

#include <cstdint>

namespace orv {

// Soft keys shared by the screens.
constexpr int kCmdBack = 40010;    // Back
constexpr int kCmdCancel = 40015;  // Cancel, and the Cancel key
constexpr int kCmdOk = 40025;      // OK, and the OK key
constexpr int kCmdLogin = 40053;
constexpr int kCmdRegister = 40054;

// The account and filter screens.
constexpr int kCmdFinish = 40019;
constexpr int kCmdServerInfo = 40020;
constexpr int kCmdPrevious = 40022;
constexpr int kCmdNew = 40028;  // also the filters' Add
constexpr int kCmdRemove = 40029;
constexpr int kCmdModify = 40030;
constexpr int kCmdMakeDefault = 40032;
constexpr int kCmdConfigure = 40033;
constexpr int kCmdChangeMode = 40051;

// The main menu.
constexpr int kCmdHide = 40013;
constexpr int kCmdExit = 40055;
constexpr int kCmdPersonalInfo = 40057;
constexpr int kCmdStatistics = 40096;
constexpr int kCmdMailboxes = 40125;
constexpr int kCmdChangePassword = 40130;
constexpr int kCmdReset = 40140;
constexpr int kCmdHelpInfo = 40142;
constexpr int kCmdAbout = 40167;
constexpr int kCmdCheckUpgrade = 40175;
constexpr int kCmdWorkingTime = 40179;
constexpr int kCmdSystemSettings = 40183;
constexpr int kCmdFilterSettings = 40184;
constexpr int kCmdSyncSettings = 40185;
constexpr int kCmdVerifyUser = 40186;
constexpr int kCmdCustomerService = 40187;
constexpr int kCmdRss = 40188;
constexpr int kCmdStartService = 40189;
constexpr int kCmdPauseService = 40190;
constexpr int kCmdCheckMail = 40192;
constexpr int kCmdNothing = 40193;
constexpr int kCmdNewsFlash = 40194;

// The RSS screens.
constexpr int kCmdMyRss = 40154;
constexpr int kCmdOwnFeed = 40155;
constexpr int kCmdUpdateRss = 40157;
constexpr int kCmdSubscribeRss = 40158;
constexpr int kCmdOpenRss = 40159;
constexpr int kCmdDownloadRss = 40180;

// The statistics screen's menu.
constexpr int kCmdClearTraffic = 40177;
constexpr int kCmdClearMail = 40178;

// The personal-information screen's menu (its sync of all three kinds is
// the main menu's 40057, its change of settings the account screens' 40030).
constexpr int kCmdSyncContacts = 40069;
constexpr int kCmdSyncCalendar = 40070;
constexpr int kCmdSyncTasks = 40071;

// The main window's messages to itself.
constexpr std::uint32_t UM_SHOW_LOGIN = 100081;
constexpr std::uint32_t UM_SHOW_REGISTER = 100082;
constexpr std::uint32_t UM_STARTUP = 100083;
constexpr std::uint32_t UM_SERVICE_STATE = 100085;
constexpr std::uint32_t UM_RESTORE = 100097;

// The class name under which the screens register their windows.
inline constexpr char kScreenWindowClass[] = "OrvantideScreen";

}  // namespace orv
