#include "service/Routes.h"

#include <array>

#include "service/SessionFamily.h"

namespace orv::service {
namespace {

constexpr std::array kRoutes = {
    Route{"", "Register", Access::kOpen, &HandleRegister},
    Route{"", "Login", Access::kOpen, &HandleLogin},
    Route{"", "Noop", Access::kSession, &HandleNoop},
    Route{"", "Profile", Access::kSession, &HandleProfile},
    Route{"", "VerifyUser", Access::kSession, &HandleVerifyUser},
    Route{"Password", "Update", Access::kSession, &HandleUpdatePassword},
};

}  // namespace

// Both words must match exactly, including case: "rss" with "Fetch" is found, "RSS" with "Fetch"
// is not, and neither is "Account" with "List", although each word occurs in the table. The first
// match wins, so a second row for the same pair would never be reached. The pointer refers to the
// static table and stays valid for the whole run.
const Route* FindRoute(std::string_view type, std::string_view operation) {
  for (const Route& route : kRoutes) {
    if (route.type == type && route.operation == operation) return &route;
  }
  return nullptr;
}

}  // namespace orv::service
