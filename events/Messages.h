// The window messages from the engine side to the screens, with their
// numbers, and the class name of the main window.
#pragma once

#include <cstdint>

namespace orv {

inline constexpr char kMainWindowClass[] = "Orvantide4th";
// The account list registers its window under this class while it is open,
// so that an account download can ask it to refresh.
inline constexpr char kAccountListWindowClass[] = "UIAccountList";

// The account list's refresh request (both parameters 0); the account
// screens also use it among themselves to bring a screen to the front.
constexpr std::uint32_t WM_QUERYENDSESSION = 0x0011;

constexpr std::uint32_t UM_TRAY_NOTIFY = 3025;     // wParam 5000, lParam 513
constexpr std::uint32_t UM_RESET = 100086;         // push tunnel "DESTROY"
constexpr std::uint32_t UM_LOGIN_RESULT = 100087;  // wParam = result code
constexpr std::uint32_t UM_MAIL_SENT = 100089;     // wParam = result code
constexpr std::uint32_t UM_LOW_BATTERY = 100091;
constexpr std::uint32_t UM_CHOOSE_SEND_ACCOUNT = 1336213;  // lParam = MailAccount* to fill
constexpr std::uint32_t UM_FORCED_UPGRADE = 11911561;      // lParam = std::uint8_t* answer flag
constexpr std::uint32_t UM_NEW_VERSION = 11911761;         // lParam = std::uint8_t* or 0
constexpr std::uint32_t UM_REQUEST_DONE = 11911861;        // wParam = result, lParam = 0 or count

// The answer flag that UM_FORCED_UPGRADE and UM_NEW_VERSION point to (a
// null lParam of UM_NEW_VERSION: no new version, nothing to answer). It
// starts unanswered; the main window writes its user's decision. Only an
// explicit kUpgradeAccepted opens the download address, so a main window
// that is closing or gone, and answers nothing, opens nothing.
constexpr std::uint8_t kUpgradeDeclined = 0;
constexpr std::uint8_t kUpgradeAccepted = 1;
constexpr std::uint8_t kUpgradeUnanswered = 2;

constexpr std::intptr_t kTrayIconId = 5000;
constexpr std::intptr_t kTrayLeftButtonDown = 513;

}  // namespace orv
