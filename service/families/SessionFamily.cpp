/*
 * Handles registration, login and what a user does with the session itself: polling for notices,
 * sending the client profile, verifying by ticket and changing the password. Register and Login
 * share one path: read the credentials, ask the throttles, hash on the pool, then issue a session.
 * The other handlers work for call.user and do not look for a session themselves. Malformed
 * requests are logged as faults of the peer, and a store failure is returned before any success is
 * logged.
 */
#include "service/families/SessionFamily.h"

#include <array>
#include <functional>
#include <vector>

#include "base/CredentialRules.h"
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

// The peer's address without its port: "127.0.0.1:5555" -> "127.0.0.1".
std::string AddressOf(const std::string& peer) { return peer.substr(0, peer.rfind(':')); }

// An attempt that must wait is refused without a look at the password and
// without a log line of its own: a guesser would fill the log, and the
// lock-out is logged once.
constexpr Result kMustWait = kErrorTooManyAttempts;

// Runs `hash` on the hash pool; false (refused, logged) when it is full.
bool OnHashPool(ServiceContext& context, const MxmlCall& call, const std::string& who,
                const std::function<void()>& hash) {
  // The callers pass lambdas that write to their own locals by reference and read the result right
  // after this returns, so they depend on the work being finished once Run gives true.
  if (context.hashing.Run(hash)) return true;
  static_cast<void>(Refuse(context, call, who, "every hashing thread busy", kErrorTooManyAttempts));
  return false;
}

// Counts a wrong password for the name and the address, logging a lock-out
// once when one begins.
void CountWrongPassword(ServiceContext& context, const MxmlCall& call, const std::string& name) {
  const std::string address = AddressOf(call.peer);
  // Both counters are charged for each wrong password, one after the other, so a guesser who keeps
  // changing names still runs into the limit of the address.
  if (context.loginsPerUser.Failed(name)) {
    context.log.Info("Login " + Excerpt(name) + ": locked out for " +
                     std::to_string(kLoginsPerUser.lockOutMs / 1000) + " s after " +
                     std::to_string(kLoginsPerUser.lockOutAfter) +
                     " wrong passwords, the last from " + address);
  }
  if (context.loginsPerAddress.Failed(address)) {
    context.log.Info("Login: address " + address + " locked out for " +
                     std::to_string(kLoginsPerAddress.lockOutMs / 1000) + " s after " +
                     std::to_string(kLoginsPerAddress.lockOutAfter) + " wrong passwords");
  }
}

// Creates the session in the store and puts its ID in the reply; it is the last step of both
// Register and Login. The extensions element is added only when the options announce it, and its
// requestlimit is the configured maximum body size, so the client learns the real limit.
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

// Checks the input first, then the throttle, then hashes, and only then touches the store. A
// missing partnerid is fine, but one that is too long or holds control characters is a fault. A
// new user gets a session at once and needs no separate login.
Result HandleRegister(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  UserRecord user;
  std::string password;
  if (!ReadCredentials(context, call, user.name, password)) return kErrorBadRequest;
  if (ReadChildText(call.payload, "partnerid", user.partner) &&
      (user.partner.size() > kMaxPartnerBytes || HasControlCharacter(user.partner))) {
    context.log.Fault(call.peer, "Register: invalid partnerid");
    return kErrorBadRequest;
  }
  if (!IsValidUserName(user.name) || !IsValidPassword(password)) {
    // The log gets a fixed word in place of the name, because a name that failed the check may
    // hold anything.
    return Refuse(context, call, "(invalid)", "name or password not acceptable", kErrorBadRequest);
  }
  const std::string address = AddressOf(call.peer);
  if (context.registrationsPerAddress.WaitMs(address) > 0) return kMustWait;
  // Failed is called for each registration that gets this far, not just for unsuccessful ones, so
  // it limits how many an address can make. The registration that sets off the lock-out still goes
  // on; the following ones meet the wait above.
  if (context.registrationsPerAddress.Failed(address)) {
    context.log.Info("Register: address " + address + " locked out for " +
                     std::to_string(kRegistrationsPerAddress.lockOutMs / 1000) + " s after " +
                     std::to_string(kRegistrationsPerAddress.lockOutAfter) + " registrations");
  }
  // Hashed before the name is looked up, so a taken name answers no sooner.
  Result hashed = E_FAIL;
  if (!OnHashPool(context, call, "(registration)", [&] {
        hashed =
            context.passwords.Hash(password, context.options.passwordIterations, user.password);
      })) {
    return kErrorTooManyAttempts;
  }
  if (hashed != S_OK) return E_FAIL;
  // There is no separate lookup of the name: Add itself reports a taken one, which leaves no gap
  // between a check and the insert.
  const Result added = context.store.users().Add(user);
  if (added == E_USER_EXISTS) return Refuse(context, call, user.name, "name taken", added);
  if (added != S_OK) return added;
  context.log.Info("Register " + user.name + ": registered");
  return IssueSession(context, user.name, reply);
}

// Asks both throttles before the store is read or anything is hashed, so a locked-out name or
// address costs little. After that the password is checked even when the name is unknown, and the
// outcome is judged only once the hashing is done.
Result HandleLogin(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::string name;
  std::string password;
  if (!ReadCredentials(context, call, name, password)) return kErrorBadRequest;
  const std::string address = AddressOf(call.peer);
  if (context.loginsPerUser.WaitMs(name) > 0 || context.loginsPerAddress.WaitMs(address) > 0) {
    return kMustWait;
  }
  UserRecord user;
  const Result found = context.store.users().Find(name, user);
  // An unknown user is not a failure at this point; it goes on to the hashing below. Any other
  // result is a store error and ends the login.
  if (found != S_OK && found != E_UNKNOWN_USER) return found;
  // A name without a user costs the same work: the answer's time tells no names.
  const PasswordHash& stored =
      found == S_OK ? user.password : UnknownUserHash(context.options.passwordIterations);
  bool matches = false;
  if (!OnHashPool(context, call, "(login)",
                  [&] { matches = context.passwords.Verify(password, stored); })) {
    return kErrorTooManyAttempts;
  }
  // An unknown name counts as a wrong password, so trying made-up names also uses up the attempts
  // of the address.
  if (found == E_UNKNOWN_USER || !matches) CountWrongPassword(context, call, name);
  if (found == E_UNKNOWN_USER) return Refuse(context, call, "(unknown)", "no such user", found);
  if (!matches) return Refuse(context, call, name, "wrong password", E_WRONG_PASSWORD);
  // Only the name's counter is told of the success. The address keeps its count, so one valid
  // login does not wipe out wrong passwords tried on other names from there.
  context.loginsPerUser.Succeeded(name);
  // The state is checked after the password, so only someone who knows the password learns that
  // the user is disabled.
  if (user.state != kUserActive) return Refuse(context, call, name, "user disabled", E_USER_STATE);
  context.log.Info("Login " + name + ": logged in");
  return IssueSession(context, name, reply);
}

// Answers a poll with one keyword element for each pending notice of the user. With none pending
// the reply stays empty and still succeeds.
Result HandleNoop(ServiceContext& context, const MxmlCall& call, MxmlReply& reply) {
  std::vector<std::string> keywords;
  const Result taken = context.store.notices().TakePending(call.user, keywords);
  if (taken != S_OK) return taken;
  for (const std::string& keyword : keywords) reply.AddText("keyword", keyword);
  return S_OK;
}

// Requires all seven fields to be present but neither checks nor keeps their values: each read
// overwrites the one before. The reply then carries an upgrade offer if one is configured, and
// nothing otherwise.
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

// Verifies the user by a ticket that is well formed, recent and not used before. The tests run in
// that order, so a ticket refused for its form or time never reaches the store.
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
  // The age is positive for a ticket made in the past and negative for one from a clock running
  // ahead, and each side has its own limit. If the limit ahead were 60000 ms, a ticket made 90000
  // ms ahead would have age -90000 and be refused, as 90000 is over 60000.
  const std::int64_t age = UtcNowMs() - madeMs;
  if (age > context.options.ticketMaxAgeMs || -age > context.options.ticketMaxAheadMs) {
    return Refuse(context, call, call.user, "ticket out of date", kErrorTicketRejected);
  }
  // One call both records the ticket and tells whether it was there already, so the same ticket
  // sent twice passes only once.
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
  if (!IsValidPassword(password)) {
    return Refuse(context, call, call.user, "password not acceptable", kErrorBadRequest);
  }
  PasswordHash hash;
  Result hashed = E_FAIL;
  if (!OnHashPool(context, call, call.user, [&] {
        hashed = context.passwords.Hash(password, context.options.passwordIterations, hash);
      })) {
    return kErrorTooManyAttempts;
  }
  if (hashed != S_OK) return E_FAIL;
  // The new hash is stored before the sessions end. The other way round, someone with the old
  // password could log in again between the two steps and keep that session.
  const Result stored = context.store.users().SetPassword(call.user, hash);
  if (stored != S_OK) return stored;
  // Whoever held the old password is logged out; the client that changed it
  // goes on with its session.
  const Result ended = context.store.EndSessionsOf(call.user, call.sessionDigest);
  if (ended != S_OK) return ended;
  context.log.Info("Update Password " + call.user + ": changed, the other sessions ended");
  return S_OK;
}

}  // namespace orv::service
