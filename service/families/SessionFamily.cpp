#include "service/families/SessionFamily.h"

#include <array>
#include <vector>

#include "service/base/Credentials.h"
#include "service/base/ServiceCodes.h"
#include "service/base/ServiceTime.h"
#include "service/families/HandlerOutcome.h"
#include "service/families/Keywords.h"
#include "service/families/Payload.h"
#include "service/families/Ticket.h"

namespace orv::service {
namespace {

constexpr std::size_t kMaxPartnerBytes = 64;

// Reads username and password; a request without them breaks the protocol.
bool ReadCredentials(ServiceContext& context, const MxmlCall& call, std::string& name,
                     std::string& password) {
  if (ReadChildText(call.payload, "username", name) &&
      ReadChildText(call.payload, "password", password)) {
    return true;
  }
  context.log.Fault(call.peer, call.operation + ": request without username or password");
  return false;
}

Result IssueSession(ServiceContext& context, const std::string& name, MxmlReply& reply) {
  std::string id;
  const Result created = context.store.sessions().Create(name, id);
  if (created != S_OK) return created;
  reply.AddText("sessionid", id);
  if (context.options.announceExtensions) {
    tinyxml2::XMLElement* extensions = reply.AddElement("extensions");
    extensions->SetAttribute("messageid", 1);
    extensions->SetAttribute("headers", 1);
    extensions->SetAttribute("requestlimit",
                             static_cast<std::int64_t>(context.options.http.maxBodyBytes));
  }
  return S_OK;
}

}  // namespace

Result HandleRegister(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  UserRecord user;
  std::string password;
  if (!ReadCredentials(context, call, user.name, password)) return kErrorBadRequest;
  if (ReadChildText(call.payload, "partnerid", user.partner) &&
      (user.partner.size() > kMaxPartnerBytes || HasControlCharacter(user.partner))) {
    context.log.Fault(call.peer, "Register: invalid partnerid");
    return kErrorBadRequest;
  }
  if (!ValidUserName(user.name) || !ValidPassword(password)) {
    return Refuse(context, call, "(invalid)", "name or password not acceptable", kErrorBadRequest);
  }
  // Hashed before the name is looked up, so a taken name answers no sooner.
  if (context.passwords.Hash(password, context.options.passwordIterations, user.password) != S_OK) {
    return E_FAIL;
  }
  const Result added = context.store.users().Add(user);
  if (added == E_USER_EXISTS) return Refuse(context, call, user.name, "name taken", added);
  if (added != S_OK) return added;
  context.log.Info("Register " + user.name + ": registered");
  return IssueSession(context, user.name, reply);
}

Result HandleLogin(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::string name;
  std::string password;
  if (!ReadCredentials(context, call, name, password)) return kErrorBadRequest;
  UserRecord user;
  const Result found = context.store.users().Find(name, user);
  if (found == E_UNKNOWN_USER) {
    // The same work as for a user that exists: the answer's time tells no names.
    (void)context.passwords.Verify(password, UnknownUserHash(context.options.passwordIterations));
    return Refuse(context, call, "(unknown)", "no such user", found);
  }
  if (found != S_OK) return found;
  if (!context.passwords.Verify(password, user.password)) {
    return Refuse(context, call, name, "wrong password", E_WRONG_PASSWORD);
  }
  if (user.state != kUserActive) return Refuse(context, call, name, "user disabled", E_USER_STATE);
  context.log.Info("Login " + name + ": logged in");
  return IssueSession(context, name, reply);
}

Result HandleNoop(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::vector<std::string> keywords;
  const Result taken = context.store.notices().TakePending(call.user, keywords);
  if (taken != S_OK) return taken;
  for (const std::string& keyword : keywords) reply.AddText("keyword", keyword);
  return S_OK;
}

Result HandleProfile(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  static constexpr std::array<const char*, 7> kFields = {
      "platform", "osversion", "client", "device", "charset", "screen", "partnerid"};
  std::string value;
  for (const char* field : kFields) {
    if (!ReadChildText(call.payload, field, value)) {
      context.log.Fault(call.peer, std::string("Profile: request without ") + field);
      return kErrorBadRequest;
    }
  }
  UpgradeOffer offer;
  bool configured = false;
  const Result read = context.store.config().GetUpgrade(offer, configured);
  if (read != S_OK) return read;
  if (configured) {
    tinyxml2::XMLElement* upgrade = reply.AddElement("upgrade");
    upgrade->SetAttribute("url", offer.url.c_str());
    upgrade->SetAttribute("ismust", offer.must ? "1" : "0");
  }
  return S_OK;
}

Result HandleVerifyUser(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  std::string ticket;
  if (!ReadChildText(call.payload, "ticket", ticket)) {
    context.log.Fault(call.peer, "VerifyUser: request without ticket");
    return kErrorBadRequest;
  }
  std::int64_t madeMs = 0;
  if (!ParseTicket(ticket, madeMs)) {
    return Refuse(context, call, call.user, "malformed ticket", kErrorBadRequest);
  }
  const std::int64_t age = UtcNowMs() - madeMs;
  if (age > context.options.ticketMaxAgeMs || -age > context.options.ticketMaxAheadMs) {
    return Refuse(context, call, call.user, "ticket out of date", kErrorTicketRejected);
  }
  const Result used = context.store.tickets().Use(call.user, ticket);
  if (used == E_ENTRY_EXISTS) {
    return Refuse(context, call, call.user, "ticket used before", kErrorTicketRejected);
  }
  if (used != S_OK) return used;
  context.log.Info("VerifyUser " + call.user + ": verified");
  // The sync settings tell the client whether the user is verified.
  Announce(context, call.user, kConfigurationKeyword);
  return S_OK;
}

Result HandleUpdatePassword(ServiceContext& context, const MxmlCall& call, MxmlReply&) {
  std::string password;
  if (!ReadChildAttribute(call.payload, "password", "value", password)) {
    context.log.Fault(call.peer, "Update Password: request without password value");
    return kErrorBadRequest;
  }
  if (!ValidPassword(password)) {
    return Refuse(context, call, call.user, "password not acceptable", kErrorBadRequest);
  }
  PasswordHash hash;
  if (context.passwords.Hash(password, context.options.passwordIterations, hash) != S_OK) {
    return E_FAIL;
  }
  const Result stored = context.store.users().SetPassword(call.user, hash);
  if (stored == S_OK) context.log.Info("Update Password " + call.user + ": changed");
  return stored;
}

}  // namespace orv::service
