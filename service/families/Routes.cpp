/*
 * Maps a request's type and operation to the handler that answers it and the access it needs. The
 * rows sit in one constant table searched from the top, so a new operation needs a row here before
 * it can be found. The lookup neither checks the session nor runs the handler: the caller gets the
 * row and has to do both.
 */
#include "service/families/Routes.h"

#include <array>

#include "service/families/AccountFamily.h"
#include "service/families/MailFamily.h"
#include "service/families/MailSending.h"
#include "service/families/PimFamily.h"
#include "service/families/ReportFamily.h"
#include "service/families/SessionFamily.h"
#include "service/families/SettingsFamily.h"
#include "service/families/SmsFamily.h"
#include "service/families/SubscriptionFamily.h"

namespace orv::service {
namespace {

// Every row except Register and Login asks for a session. Handlers such as HandleNoop and
// HandleErrorReport use call.user without checking it, so their rows must stay kSession. A pair
// should appear once, as a second row with the same pair would never be reached.
constexpr std::array kRoutes = {
    Route{"", "Register", Access::kOpen, &HandleRegister},
    Route{"", "Login", Access::kOpen, &HandleLogin},
    Route{"", "Noop", Access::kSession, &HandleNoop},
    Route{"", "Profile", Access::kSession, &HandleProfile},
    Route{"", "VerifyUser", Access::kSession, &HandleVerifyUser},
    Route{"Password", "Update", Access::kSession, &HandleUpdatePassword},
    Route{"Account", "Fetch", Access::kSession, &HandleFetchAccount},
    Route{"Account", "Create", Access::kSession, &HandleCreateAccount},
    Route{"Account", "Update", Access::kSession, &HandleUpdateAccount},
    Route{"Account", "Delete", Access::kSession, &HandleDeleteAccount},
    Route{"AccountStatus", "Fetch", Access::kSession, &HandleFetchAccountStatus},
    Route{"MailConfig", "Fetch", Access::kSession, &HandleFetchMailConfig},
    Route{"MailBox", "Fetch", Access::kSession, &HandleFetchMailBox},
    Route{"Configuration", "Fetch", Access::kSession, &HandleFetchConfiguration},
    Route{"Configuration", "Update", Access::kSession, &HandleUpdateConfiguration},
    Route{"Filter", "Fetch", Access::kSession, &HandleFetchFilter},
    Route{"Filter", "Create", Access::kSession, &HandleCreateFilter},
    Route{"Filter", "Update", Access::kSession, &HandleUpdateFilter},
    Route{"Filter", "Delete", Access::kSession, &HandleDeleteFilter},
    Route{"ErrorReport", "Create", Access::kSession, &HandleErrorReport},
    Route{"rss", "Fetch", Access::kSession, &HandleFetchRss},
    Route{"rss", "Create", Access::kSession, &HandleCreateRss},
    Route{"rss", "Update", Access::kSession, &HandleUpdateRss},
    Route{"NewsFlash", "Fetch", Access::kSession, &HandleFetchNewsFlash},
    Route{"NewsFlash", "Update", Access::kSession, &HandleUpdateNewsFlash},
    Route{"PIM", "Fetch", Access::kSession, &HandleFetchPim},
    Route{"PIM", "Update", Access::kSession, &HandleUpdatePim},
    Route{"SMS", "Fetch", Access::kSession, &HandleFetchSms},
    Route{"SMS", "Update", Access::kSession, &HandleUpdateSms},

    // The mail family.
    Route{"Message", "List", Access::kSession, &HandleListMail},
    Route{"Email", "Fetch", Access::kSession, &HandleFetchMail},
    Route{"Email", "Create", Access::kSession, &HandleSendMail},
};

}  // namespace

// Both values must match exactly, case included: "Email" with "Create" finds HandleSendMail, while
// "RSS" with "Fetch" gives null because the row says "rss". The pointer leads into the constant
// table, so it stays valid while the program runs and the caller must not free it.
const Route* FindRoute(std::string_view type, std::string_view operation) {
  for (const Route& route : kRoutes) {
    if (route.type == type && route.operation == operation) return &route;
  }
  return nullptr;
}

}  // namespace orv::service
