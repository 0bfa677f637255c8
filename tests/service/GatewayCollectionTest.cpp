// The service collecting a real mailbox: Dovecot on loopback with a test
// CA, the in-process service with --collect and the manual clock, so that
// POP3 rounds and retries move only when the test advances the clock.
#include <gtest/gtest.h>

#include <memory>

#include "ServiceFixture.h"
#include "service/gateway/AccountStatus.h"
#include "service/gateway/GatewayStore.h"
#include "tests/support/Eventually.h"
#include "tests/support/MailServers.h"
#include "tests/support/ScriptedPeer.h"

namespace orv::service::test {
namespace {

using orv::test::Dovecot;
using orv::test::Eventually;
using orv::test::TestCa;
using orv::test::TestMessage;

constexpr std::int64_t kPollMs = 1000;
constexpr std::int64_t kRefusedRetryMs = 15 * 60000;

class GatewayCollectionTest : public ServiceFixture {
 protected:
  void SetUp() override {
    if (!Dovecot::Installed()) {
      GTEST_SKIP() << "/usr/sbin/dovecot is missing (packages dovecot-imapd, dovecot-pop3d)";
    }
    ca_ = std::make_unique<TestCa>(servers_.path());
    ASSERT_TRUE(ca_->Ok()) << "openssl could not make the test CA";
    dovecot_ = std::make_unique<Dovecot>(servers_.path(), *ca_);
    ASSERT_TRUE(dovecot_->Ok()) << ReadFile(servers_.File("dovecot.log"));
    Start(CollectingOptions());
    Register("alice_01");
  }

  ServiceOptions CollectingOptions(bool trustTestCa = true) const {
    ServiceOptions options = Options();
    options.collect = true;
    options.pollMs = kPollMs;
    if (trustTestCa) options.caFile = ca_->CaFile();
    // The collectors' deadlines are then the earliest the clock waits for.
    options.purgeEveryMs = 24 * 3600000;
    options.accountScanMs = 24 * 3600000;
    return options;
  }

  std::int64_t AddAccount(int protocol, std::uint16_t port, bool ssl,
                          const std::string& password = Dovecot::kPassword) {
    MailboxAccount account;
    account.name = "home";
    account.address = "bob@localhost";
    account.login = Dovecot::kUser;
    account.password = password;
    account.receive = "localhost";
    account.receivePort = port;
    account.receiveSsl = ssl;
    account.protocol = protocol;
    account.send = "localhost";
    account.status = kAccountChecking;
    EXPECT_EQ(service_->store().accounts().Add("alice_01", account, 5, AddressClaim::kByUser),
              S_OK);
    EXPECT_EQ(service_->store().notices().Notify("alice_01", "ACCOUNT"), S_OK);
    return account.id;
  }

  int Status(std::int64_t id) {
    MailboxAccount account;
    return service_->store().accounts().Find("alice_01", id, account) == S_OK ? account.status : -1;
  }

  bool StatusBecomes(std::int64_t id, int status) {
    return Eventually([&] { return Status(id) == status; });
  }

  std::vector<std::string> Subjects() {
    std::vector<ListedMail> listed;
    std::vector<std::string> subjects;
    if (service_->store().mails().Listed("alice_01", listed) != S_OK) return subjects;
    for (const ListedMail& each : listed) {
      Mail mail;
      if (service_->store().mails().Head("alice_01", each.identity, mail) == S_OK) {
        subjects.push_back(mail.subject);
      }
    }
    return subjects;
  }

  bool Pending(const std::string& keyword) {
    std::vector<std::string> keywords;
    EXPECT_EQ(service_->store().notices().Pending("alice_01", keywords), S_OK);
    return std::find(keywords.begin(), keywords.end(), keyword) != keywords.end();
  }

  int LogCount(const std::string& text) {
    const std::string log = Log();
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++count;
    return count;
  }

  // The collectors wait for nothing earlier than `ms` from now.
  bool NextWakeIn(std::int64_t ms) { return clock_->AwaitDeadline(clock_->SteadyMs() + ms); }

  orv::test::TempDir servers_;
  std::unique_ptr<TestCa> ca_;
  std::unique_ptr<Dovecot> dovecot_;
};

TEST_F(GatewayCollectionTest, ImapMailArrivesByIdleAndOnceAcrossARestart) {
  const std::int64_t id = AddAccount(kImap, dovecot_->Imaps(), true);
  ASSERT_TRUE(StatusBecomes(id, kAccountWorking));
  // The status and the mail are stored before they are announced.
  EXPECT_TRUE(Eventually([&] { return Pending("ACCOUNTSTATUS"); }));
  // The user only claimed the address; the login to its server proves it.
  MailboxAccount account;
  ASSERT_EQ(service_->store().accounts().Find("alice_01", id, account), S_OK);
  EXPECT_TRUE(account.owned);
  ASSERT_EQ(dovecot_->Append(TestMessage("carol@example.org", "first")), "");
  ASSERT_TRUE(Eventually([&] { return Subjects().size() == 1; })) << Log();
  EXPECT_EQ(Subjects()[0], "first");
  EXPECT_TRUE(Eventually([&] { return Pending("MESSAGE"); }));

  Start(CollectingOptions());
  ASSERT_EQ(dovecot_->Append(TestMessage("carol@example.org", "second")), "");
  ASSERT_TRUE(Eventually([&] { return Subjects().size() >= 2; }));
  EXPECT_EQ(Subjects(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(LogCount("goes in plain text"), 0);
}

TEST_F(GatewayCollectionTest, Pop3OverStlsTakesEachMessageOnce) {
  const std::int64_t id = AddAccount(kPop3, dovecot_->Pop3(), false);
  ASSERT_TRUE(StatusBecomes(id, kAccountWorking));
  ASSERT_TRUE(NextWakeIn(kPollMs));  // the first round is over
  ASSERT_EQ(dovecot_->Append(TestMessage("carol@example.org", "by pop3")), "");
  clock_->Advance(kPollMs);
  ASSERT_TRUE(Eventually([&] { return Subjects().size() == 1; })) << Log();
  ASSERT_TRUE(NextWakeIn(kPollMs));
  clock_->Advance(kPollMs);
  ASSERT_TRUE(NextWakeIn(kPollMs));  // a third round has read the list again
  EXPECT_EQ(Subjects(), std::vector<std::string>{"by pop3"});
  const int logins = dovecot_->LogCount("pop3-login: Info: Login: user=<bob>");
  EXPECT_GE(logins, 3);
  EXPECT_EQ(dovecot_->LogCount("pop3-login: Info: Login: user=<bob>", ", TLS,"), logins);
}

TEST_F(GatewayCollectionTest, RefusedLoginIsShownAndNotTriedAgainWithinFifteenMinutes) {
  const std::int64_t id = AddAccount(kImap, dovecot_->Imap(), false, "wrong");
  ASSERT_TRUE(StatusBecomes(id, kAccountLoginRefused));
  EXPECT_TRUE(Eventually([&] { return Pending("ACCOUNTSTATUS"); }));
  ASSERT_TRUE(NextWakeIn(kRefusedRetryMs));
  EXPECT_EQ(LogCount("login refused"), 1);
  clock_->Advance(kRefusedRetryMs);
  ASSERT_TRUE(Eventually([&] { return LogCount("login refused") == 2; }));
  ASSERT_TRUE(NextWakeIn(kRefusedRetryMs));
  EXPECT_EQ(Status(id), kAccountLoginRefused);
}

TEST_F(GatewayCollectionTest, UnreachableServersBackOffAndUntrustedCertificatesAreRefused) {
  const std::int64_t closed =
      AddAccount(kImap, static_cast<std::uint16_t>(orv::test::UnusedLoopbackPort()), true);
  ASSERT_TRUE(StatusBecomes(closed, kAccountUnreachable));
  ASSERT_TRUE(NextWakeIn(15000));
  clock_->Advance(15000);
  ASSERT_TRUE(Eventually([&] { return LogCount("next try in 30 s") == 1; }));

  ASSERT_EQ(service_->store().accounts().Remove("alice_01", closed), S_OK);
  Start(CollectingOptions(false));  // the test CA is not trusted now
  const std::int64_t untrusted = AddAccount(kPop3, dovecot_->Pop3s(), true);
  ASSERT_TRUE(StatusBecomes(untrusted, kAccountUnreachable));
  EXPECT_EQ(LogCount("TLS with localhost failed"), 1);
  EXPECT_EQ(dovecot_->LogCount("Login: user=<bob>"), 0);
}

TEST_F(GatewayCollectionTest, BlackListedSendersAreHeldBack) {
  SyncSettings settings;
  ASSERT_EQ(service_->store().syncSettings().Get("alice_01", settings), S_OK);
  settings.filtertype = kBlackList;
  ASSERT_EQ(service_->store().syncSettings().Put("alice_01", settings), S_OK);
  SenderFilterEntry spam{0, "spam@example.org", kBlackList};
  ASSERT_EQ(service_->store().filters().Add("alice_01", spam), S_OK);
  const std::int64_t id = AddAccount(kImap, dovecot_->Imaps(), true);
  ASSERT_TRUE(StatusBecomes(id, kAccountWorking));
  ASSERT_EQ(dovecot_->Append(TestMessage("Spam <SPAM@example.org>", "buy")), "");
  ASSERT_EQ(dovecot_->Append(TestMessage("carol@example.org", "hello")), "");
  ASSERT_TRUE(Eventually([&] { return Subjects().size() == 1; })) << Log();
  EXPECT_EQ(Subjects(), std::vector<std::string>{"hello"});
  std::unique_ptr<GatewayStore> gateway;
  std::string error;
  ASSERT_EQ(GatewayStore::Open(Options().dataDir, gateway, error), S_OK) << error;
  std::vector<HeldMail> held;
  ASSERT_EQ(gateway->held().List("alice_01", held), S_OK);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].sender, "spam@example.org");
  EXPECT_EQ(held[0].subject, "buy");
  EXPECT_EQ(held[0].origin, "collected from bob@localhost");
}

}  // namespace
}  // namespace orv::service::test
