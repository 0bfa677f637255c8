// The session family over real TCP, with the client's container code on
// the client side.
#include <gtest/gtest.h>

#include <atomic>

#include "ServiceFixture.h"
#include "platform/Clock.h"
#include "service/base/ServiceCodes.h"

namespace orv::service::test {
namespace {

class SessionFamilyTest : public ServiceFixture {
 protected:
  using ServiceFixture::Noop;
  Result Noop(const std::string& cookie, std::vector<std::string>* keywords) {
    Exchange exchange;
    Call("Noop", {}, cookie, exchange);
    EXPECT_TRUE(exchange.parsed);
    if (keywords != nullptr) {
      keywords->clear();
      const auto* answer =
          exchange.response.document.FirstChildElement("mxml")->FirstChildElement("response");
      for (const auto* e = answer->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        keywords->push_back(e->GetText() != nullptr ? e->GetText() : "");
      }
    }
    return exchange.response.result;
  }

  // A ticket is 14 digits of UTC time followed by the number, padded to at least three digits: 42
  // ends in "042" and gives 17 characters, 4242 gives 18. A negative offset makes a ticket from
  // the past.
  static std::string Ticket(std::int64_t offsetMs, int number) {
    // File time counts units of 100 nanoseconds, so a millisecond is 10,000 of them; an offset of
    // -1000 ms goes back 10,000,000 units, one second.
    const SystemTime t = SystemTimeFromFileTime(Clock().UtcNow() + offsetMs * 10'000);
    char text[64];
    std::snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, number % 10000);
    return text;
  }

  Result Verify(const std::string& cookie, const std::string& ticket) {
    Exchange exchange;
    Call("VerifyUser", {{"ticket", ticket}}, cookie, exchange);
    EXPECT_TRUE(exchange.parsed);
    return exchange.response.result;
  }

  // The same fields go out in each Profile call, so a change in the answer comes from the
  // announced upgrade and not from the request.
  const std::vector<std::pair<std::string, std::string>> kProfile = {
      {"platform", "POCKETPC"}, {"osversion", "6.0"},  {"client", "4.1.2"}, {"device", "dopod"},
      {"charset", "UTF-8"},     {"screen", "320*240"}, {"partnerid", "0"}};
};

TEST_F(SessionFamilyTest, RegisterAnswersASessionIdThatCarriesLaterRequests) {
  const std::string id = Register("alice_01");
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(Noop(id), S_OK);
  EXPECT_TRUE(Faults().empty());
}

TEST_F(SessionFamilyTest, RegisteringATakenNameGives403) {
  Register("alice_01");
  Exchange exchange;
  Call("Register", {{"username", "alice_01"}, {"password", "other-pw"}, {"partnerid ", "0"}}, "",
       exchange);
  EXPECT_EQ(exchange.response.result, E_USER_EXISTS);
  EXPECT_EQ(ResponseText(exchange.response, "sessionid"), "<none>");
  EXPECT_EQ(Login("alice_01", "secret"), S_OK) << "the first password stays";
}

TEST_F(SessionFamilyTest, RegisterRefusesWhatTheClientRefuses) {
  const std::pair<const char*, const char*> refused[] = {
      {"ab", "secret"},         {"中文名字", "secret"},
      {"alice b", "secret"},    {"x@y.org", "secret"},
      {"alice_01", "pw"},       {"alice_01", "a secret"},
      {"alice_01", "密码密码"}, {"a_name_of_17_byte", "secret"}};
  for (const auto& [name, password] : refused) {
    Exchange exchange;
    Call("Register", {{"username", name}, {"password", password}, {"partnerid ", "0"}}, "",
         exchange);
    EXPECT_EQ(exchange.response.result, kErrorBadRequest) << name << " " << password;
  }
  EXPECT_EQ(Login("alice_01", "pw"), E_UNKNOWN_USER);
  const std::string id = Register("alice_01", "Sixteen-chars-ok");
  EXPECT_EQ(UpdatePassword(id, "short"), kErrorBadRequest);
  EXPECT_EQ(Login("alice_01", "Sixteen-chars-ok"), S_OK);
}

TEST_F(SessionFamilyTest, LoginAnswersByUserAndPassword) {
  Register("alice_01");
  struct Case {
    const char* name;
    const char* password;
    Result expected;
  } cases[] = {{"alice_01", "secret", S_OK},
               {"alice_01", "Secret", E_WRONG_PASSWORD},
               {"alice_01", "", E_WRONG_PASSWORD},
               {"bobby_01", "secret", E_UNKNOWN_USER},
               {"Alice", "secret", E_UNKNOWN_USER}};
  for (const Case& c : cases) {
    std::string id;
    EXPECT_EQ(Login(c.name, c.password, &id), c.expected) << c.name << "/" << c.password;
    EXPECT_EQ(id.empty() || id == "<none>", c.expected != S_OK);
  }
  EXPECT_TRUE(Faults().empty());
}

TEST_F(SessionFamilyTest, EveryLoginGetsAFreshSession) {
  Register("alice_01");
  std::string first;
  std::string second;
  EXPECT_EQ(Login("alice_01", "secret", &first), S_OK);
  EXPECT_EQ(Login("alice_01", "secret", &second), S_OK);
  EXPECT_NE(first, second);
  EXPECT_EQ(Noop(first), S_OK);
  EXPECT_EQ(Noop(second), S_OK);
}

TEST_F(SessionFamilyTest, DisabledUserGets406AtLoginAndWithALiveSession) {
  const std::string id = Register("alice_01");
  ASSERT_EQ(service_->store().users().SetState("alice_01", kUserDisabled), S_OK);
  EXPECT_EQ(Login("alice_01", "secret"), E_USER_STATE);
  EXPECT_EQ(Login("alice_01", "wrong"), E_WRONG_PASSWORD) << "the state is told only to the owner";
  EXPECT_EQ(Noop(id), E_USER_STATE);
}

TEST_F(SessionFamilyTest, RequestWithoutCookieGets407AndOneFaultLine) {
  Register("alice_01");
  EXPECT_EQ(Noop(""), E_SESSION_INVALID);
  ASSERT_EQ(Faults().size(), 1u);
  EXPECT_NE(Faults()[0].find("without JSESSIONID"), std::string::npos);
}

TEST_F(SessionFamilyTest, UnknownOrExpiredSessionGets407) {
  const std::string id = Register("alice_01");
  EXPECT_EQ(Noop("0123456789abcdef0123456789abcdef"), E_SESSION_INVALID);
  clock_->Advance(kSessionIdleMs - 1);
  EXPECT_EQ(Noop(id), S_OK) << "use restarts the idle time";
  clock_->Advance(kSessionIdleMs);
  EXPECT_EQ(Noop(id), E_SESSION_INVALID);
  std::string fresh;
  EXPECT_EQ(Login("alice_01", "secret", &fresh), S_OK);
  EXPECT_EQ(Noop(fresh), S_OK);
}

TEST_F(SessionFamilyTest, NoopAnswersPendingKeywordsOnceInOrder) {
  const std::string id = Register("alice_01");
  Register("bobby_01");
  auto& notices = service_->store().notices();
  ASSERT_EQ(notices.Notify("alice_01", "MESSAGE"), S_OK);
  ASSERT_EQ(notices.Notify("alice_01", "FILTER"), S_OK);
  ASSERT_EQ(notices.Notify("alice_01", "MESSAGE"), S_OK);
  ASSERT_EQ(notices.Notify("bobby_01", "ACCOUNT"), S_OK);
  std::vector<std::string> keywords;
  EXPECT_EQ(Noop(id, &keywords), S_OK);
  EXPECT_EQ(keywords, (std::vector<std::string>{"MESSAGE", "FILTER"}));
  EXPECT_EQ(Noop(id, &keywords), S_OK);
  EXPECT_TRUE(keywords.empty());
}

TEST_F(SessionFamilyTest, ProfileAnswersUpgradeOnlyWhenOneIsAnnounced) {
  const std::string id = Register("alice_01");
  Exchange plain;
  Call("Profile", kProfile, id, plain);
  EXPECT_EQ(plain.response.result, S_OK);
  EXPECT_EQ(ResponseText(plain.response, "upgrade"), "<none>");

  ASSERT_EQ(service_->store().config().SetUpgrade({"https://example.org/o.cab", true}), S_OK);
  Exchange offered;
  Call("Profile", kProfile, id, offered);
  const auto* upgrade = offered.response.document.FirstChildElement("mxml")
                            ->FirstChildElement("response")
                            ->FirstChildElement("upgrade");
  ASSERT_NE(upgrade, nullptr);
  EXPECT_STREQ(upgrade->Attribute("url"), "https://example.org/o.cab");
  EXPECT_STREQ(upgrade->Attribute("ismust"), "1");

  ASSERT_EQ(service_->store().config().ClearUpgrade(), S_OK);
  Exchange withdrawn;
  Call("Profile", kProfile, id, withdrawn);
  EXPECT_EQ(ResponseText(withdrawn.response, "upgrade"), "<none>");
}

TEST_F(SessionFamilyTest, VerifyUserAcceptsAFreshTicketOnce) {
  const std::string id = Register("alice_01");
  const std::string ticket = Ticket(-1000, 42);
  ASSERT_EQ(ticket.size(), 17u);
  EXPECT_EQ(Verify(id, ticket), S_OK);
  EXPECT_EQ(Verify(id, ticket), kErrorTicketRejected);
  EXPECT_EQ(Verify(id, Ticket(-1000, 4242)), S_OK) << "another ticket of the same second";
  UserRecord user;
  ASSERT_EQ(service_->store().users().Find("alice_01", user), S_OK);
  EXPECT_TRUE(user.verified);
}

TEST_F(SessionFamilyTest, VerifyUserRefusesStaleAndMalformedTickets) {
  const std::string id = Register("alice_01");
  struct Case {
    std::string ticket;
    Result expected;
  } cases[] = {{Ticket(-2 * 3600 * 1000, 1), kErrorTicketRejected},
               {Ticket(3600 * 1000, 1), kErrorTicketRejected},
               {"2026013112000012", kErrorBadRequest},   // 16 digits
               {"20260231120000123", kErrorBadRequest},  // 31 February
               {"2026010112000a123", kErrorBadRequest},
               {"202601011200000123", kErrorBadRequest}};  // 4 digits never start with 0
  for (const Case& c : cases) EXPECT_EQ(Verify(id, c.ticket), c.expected) << c.ticket;
  EXPECT_TRUE(Faults().empty()) << "a bad ticket is the user's typing, not a protocol fault";
}

TEST_F(SessionFamilyTest, PasswordUpdateReplacesThePassword) {
  const std::string id = Register("alice_01");
  EXPECT_EQ(UpdatePassword(id, "n3w&<pass>"), S_OK);
  EXPECT_EQ(Login("alice_01", "secret"), E_WRONG_PASSWORD);
  EXPECT_EQ(Login("alice_01", "n3w&<pass>"), S_OK);
}

TEST_F(SessionFamilyTest, PasswordsAreStoredOnlyAsSaltedHashes) {
  Register("alice_01", "same-password");
  Register("bobby_01", "same-password");
  UserRecord alice;
  UserRecord bob;
  ASSERT_EQ(service_->store().users().Find("alice_01", alice), S_OK);
  ASSERT_EQ(service_->store().users().Find("bobby_01", bob), S_OK);
  EXPECT_NE(alice.password.salt, bob.password.salt);
  EXPECT_NE(alice.password.hash, bob.password.hash);
  service_->Stop();
  const std::string database = ReadFile(dir_.path() + "data/service.db");
  EXPECT_EQ(database.find("same-password"), std::string::npos);
}

TEST_F(SessionFamilyTest, UsersAndSessionsSurviveARestart) {
  const std::string id = Register("alice_01");
  Start(Options());
  EXPECT_EQ(Noop(id), S_OK);
  EXPECT_EQ(Login("alice_01", "secret"), S_OK);
}

TEST_F(SessionFamilyTest, LogNamesNoPasswordAndNoSessionId) {
  const std::string id = Register("alice_01", "pa55word");
  std::string second;
  EXPECT_EQ(Login("alice_01", "pa55word", &second), S_OK);
  EXPECT_EQ(Login("alice_01", "wrong-guess"), E_WRONG_PASSWORD);
  EXPECT_EQ(Noop("feedfacefeedfacefeedfacefeedface"), E_SESSION_INVALID);
  const std::string log = Log();
  EXPECT_NE(log.find("Login alice_01"), std::string::npos);
  for (const std::string& secret :
       {id, second, std::string("pa55word"), std::string("wrong-guess"), std::string("feedface")}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
  }
}

// Counts the hashing of the service's handlers; the work is the real one.
class CountingHasher final : public IPasswordHasher {
 public:
  Result Hash(std::string_view password, int iterations, PasswordHash& out) override {
    ++hashes;
    return Pbkdf2Hasher().Hash(password, iterations, out);
  }
  bool Verify(std::string_view password, const PasswordHash& stored) override {
    ++verifies;
    return Pbkdf2Hasher().Verify(password, stored);
  }
  // Atomic because the service's handlers may count on other threads than the one the test reads
  // from.
  std::atomic<int> hashes{0};
  std::atomic<int> verifies{0};
};

TEST_F(SessionFamilyTest, EveryLoginAndRegisterHashesWhetherTheUserExistsOrNot) {
  CountingHasher hasher;
  ServiceOptions options = Options();
  options.passwordHasher = &hasher;
  Start(options);
  Register("alice_01");
  ASSERT_EQ(hasher.hashes, 1);
  struct Case {
    const char* name;
    const char* password;
    Result expected;
  } logins[] = {{"nobody", "secret", E_UNKNOWN_USER},
                {"alice_01", "wrong", E_WRONG_PASSWORD},
                {"alice_01", "secret", S_OK}};
  for (const Case& c : logins) {
    const int before = hasher.verifies;
    EXPECT_EQ(Login(c.name, c.password), c.expected) << c.name;
    EXPECT_EQ(hasher.verifies, before + 1) << c.name;
  }
  Exchange taken;
  Call("Register", {{"username", "alice_01"}, {"password", "other-pw"}}, "", taken);
  EXPECT_EQ(taken.response.result, E_USER_EXISTS);
  EXPECT_EQ(hasher.hashes, 2) << "a taken name costs the same hash";
}

}  // namespace
}  // namespace orv::service::test
