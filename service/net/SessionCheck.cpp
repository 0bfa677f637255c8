#include "service/net/SessionCheck.h"

#include "service/base/PasswordHash.h"

namespace orv::service {
namespace {

constexpr std::string_view kCookieName = "JSESSIONID=";

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool FindInHeader(std::string_view header, std::string& id) {
  while (!header.empty()) {
    const std::size_t semicolon = header.find(';');
    const std::string_view pair = Trim(header.substr(0, semicolon));
    if (pair.substr(0, kCookieName.size()) == kCookieName) {
      id = std::string(pair.substr(kCookieName.size()));
      return true;
    }
    if (semicolon == std::string_view::npos) break;
    header.remove_prefix(semicolon + 1);
  }
  return false;
}

}  // namespace

bool FindSessionCookie(const HttpRequest& request, std::string& id) {
  for (const HttpHeader& header : request.headers) {
    if (header.name == "cookie" && FindInHeader(header.value, id)) return true;
  }
  return false;
}

Result Authenticate(ServiceContext& context, const HttpRequest& request, MxmlCall& call) {
  std::string id;
  if (!FindSessionCookie(request, id)) {
    context.log.Fault(call.peer, "session: " + call.operation + " without JSESSIONID cookie");
    return E_SESSION_INVALID;
  }
  std::string user;
  const Result resolved = context.store.sessions().Resolve(id, user);
  if (resolved == E_SESSION_INVALID) {
    context.log.Info("session: " + call.operation + " with an unknown or expired session (407)");
  }
  if (resolved != S_OK) return resolved;
  UserRecord record;
  const Result found = context.store.users().Find(user, record);
  if (found == E_UNKNOWN_USER) return E_SESSION_INVALID;
  if (found != S_OK) return found;
  if (record.state != kUserActive) {
    context.log.Info("session: " + call.operation + " " + user + ": user disabled (406)");
    return E_USER_STATE;
  }
  call.user = user;
  call.sessionDigest = Sha256Hex(id);
  return S_OK;
}

}  // namespace orv::service
