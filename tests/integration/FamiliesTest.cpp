// The account, settings and subscription families end to end: the client's
// core against orvantide-service over real TCP on 127.0.0.1, changes made
// with the service's commands while the client is connected, pushed on the
// tunnel, downloaded and written to the client's files.
#include <gtest/gtest.h>

#include "app/FirstLoginDownloads.h"
#include "config/PasswordCodec.h"
#include "events/Events.h"
#include "platform/AtomicFile.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

using test::ClientHarness;
using test::Eventually;
using test::ServiceProcess;

// Runs a client harness against a real service process, changes data on one side and checks that
// it arrives on the other. The service starts first, because its ports go into the site file the
// client's directory needs. Most tests then register a user and wait for the tunnel before
// changing data, while the last one prepares the service first and logs in afterwards. Outcomes
// are read from the screen's results, the client's files, its settings in memory and the service's
// own commands. The distinctive mailbox password lets the tests search files, logs and reports for
// a leak.
constexpr char kMailboxPassword[] = "Mailbox-Secret-42";

class FamiliesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.Start());
    ASSERT_TRUE(test::WriteSiteFile(clientDir_.path(), service_.ports()));
  }

  void StartClient() {
    client_ = std::make_unique<ClientHarness>(clientDir_.path());
    ASSERT_EQ(client_->result(), S_OK);
  }

  // S_OK here means only that the event was accepted. The outcome arrives later at the screen
  // whose handle the event carries, and Await picks it up.
  void Post(std::unique_ptr<IEvent> event) {
    EXPECT_EQ(client_->app().GetEventReporter().PostEvent(std::move(event)), S_OK);
  }

  // Waits for the screen's next result and returns it.
  MessageParam Await(std::size_t before) {
    // The caller must take the count before posting. With one result so far, before is 1 and the
    // new result is results[1]; a count taken after posting might already include it, and the wait
    // would run out. On a timeout the -1 makes a comparison with S_OK fail.
    EXPECT_TRUE(Eventually([&] { return client_->ScreenResults().size() > before; }));
    const auto results = client_->ScreenResults();
    return results.size() > before ? results[before] : -1;
  }

  void RegisterAndOpenTunnel(const std::string& name) {
    StartClient();
    const std::size_t before = client_->ScreenResults().size();
    Post(std::make_unique<EventRegister>(name, "secret", client_->screen().handle()));
    ASSERT_EQ(Await(before), S_OK);
    // The registration's result does not show that the tunnel is up, so the service's log is
    // polled as well. Without this, a change made at once by a command could come before there is
    // a tunnel to push it on.
    ASSERT_TRUE(Eventually([&] { return service_.CountInLog("tunnel: open for " + name) >= 1; }));
  }

  int Command(std::vector<std::string> args, const std::string& input = "") {
    return service_.Command(std::move(args), input, output_);
  }

  std::string ClientFile(const std::string& name) {
    std::string content;
    (void)ReadWholeFile(clientDir_.File(name), content);  // a file not written yet is empty
    return content;
  }

  bool FileHolds(const std::string& name, const std::string& text) {
    // Reads the file afresh on each try, since the client writes it at a time of its own. Once the
    // text is found, tests read other values of the same download only once.
    return Eventually([&] { return ClientFile(name).find(text) != std::string::npos; });
  }

  // Members are destroyed in reverse order: the client goes first, then the service, and the
  // directories both work in go last. service_ also needs serviceDir_ constructed before it.
  test::TempDir serviceDir_;
  test::TempDir clientDir_;
  ServiceProcess service_{serviceDir_.path()};
  std::unique_ptr<ClientHarness> client_;
  std::string output_;
};

TEST_F(FamiliesTest, AnAccountAddedOnTheServiceReachesTheClientsConfig) {
  RegisterAndOpenTunnel("alice_01");
  ASSERT_EQ(Command({"account", "add", "alice_01", "lilei@163.com", "--name", "工作"},
                    std::string(kMailboxPassword) + "\n"),
            0);
  ASSERT_TRUE(FileHolds("config.xml", "lilei@163.com")) << client_->ClientLog();
  EXPECT_NE(ClientFile("config.xml").find("<name>工作</name>"), std::string::npos);
  EXPECT_EQ(ClientFile("config.xml").find(kMailboxPassword), std::string::npos)
      << "the password is kept encoded";
  // Compares with a fresh encoding, so EncodePassword must give the same text each time for the
  // same password.
  EXPECT_NE(ClientFile("config.xml").find(EncodePassword(kMailboxPassword)), std::string::npos);
  {
    // The braces release the settings before the polling further down calls Lock() again.
    auto locked = client_->app().GetSettings().Lock();
    ASSERT_EQ(locked->accounts.size(), 1u);
    EXPECT_EQ(locked->accounts[0].identity, "1");
    EXPECT_EQ(locked->accounts[0].password, kMailboxPassword);
    EXPECT_TRUE(locked->accounts[0].isDefault);
  }
  ASSERT_EQ(Command({"account", "change", "alice_01", "1", "--status", "2"}), 0);
  EXPECT_TRUE(
      Eventually([&] { return client_->app().GetSettings().Lock()->accounts[0].status == 2; }));
  // The status change is fetched as an operation of its own category, and one push leads to
  // exactly one fetch.
  EXPECT_EQ(client_->operations().Count(kCatAccountStatus, kOpFetch), 1);
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
  EXPECT_EQ(service_.Log().find(kMailboxPassword), std::string::npos);
  EXPECT_EQ(client_->ClientLog().find(kMailboxPassword), std::string::npos);
}

TEST_F(FamiliesTest, SyncSettingsAndFiltersSetOnTheServiceReachTheClientsFiles) {
  RegisterAndOpenTunnel("bobby_01");
  ASSERT_EQ(Command({"config", "set", "bobby_01", "starttime=600", "weekday=62", "accountlimit=4"}),
            0);
  // Waits for one of the three values and then reads the other two once, which relies on a single
  // command's values being written to the file together.
  ASSERT_TRUE(FileHolds("config.xml", "<start_time>600</start_time>")) << client_->ClientLog();
  EXPECT_NE(ClientFile("config.xml").find("<work_days>62</work_days>"), std::string::npos);
  EXPECT_NE(ClientFile("config.xml").find("<account_limit>4</account_limit>"), std::string::npos);
  ASSERT_EQ(Command({"filter", "add", "bobby_01", "spam@example.org"}), 0);
  ASSERT_TRUE(FileHolds("filter.xml", "spam@example.org"));
  EXPECT_NE(ClientFile("filter.xml").find("<f id=\"1\" type=\"1\">"), std::string::npos)
      << ClientFile("filter.xml");
  ASSERT_EQ(Command({"newsflash", "set", "bobby_01", "city=571", "news=0"}), 0);
  ASSERT_TRUE(FileHolds("config.xml", "subidentity=\"571\""));
  // This command names no user, yet the new category still has to reach the connected client.
  ASSERT_EQ(Command({"rss", "add-category", "新闻"}), 0);
  ASSERT_TRUE(FileHolds("rss.xml", "新闻"));
  EXPECT_NE(ClientFile("rss.xml").find("自定义"), std::string::npos);
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

TEST_F(FamiliesTest, TheClientsOwnChangesComeBackWithTheServicesIdentities) {
  RegisterAndOpenTunnel("carol_02");
  MailAccount account;
  account.address = "carol@qq.com";
  account.name = "carol_02";
  account.login = "carol_02";
  account.password = kMailboxPassword;
  account.mailboxType = 1;
  account.mailboxId = 3;  // qq.com
  account.isDefault = true;
  // The count is taken anew before each post in this test; an old one would make Await return the
  // previous event's result.
  std::size_t before = client_->ScreenResults().size();
  Post(std::make_unique<EventCreateAccount>(account, client_->screen().handle()));
  ASSERT_EQ(Await(before), S_OK);
  // The service announces the change; the download brings the identity.
  EXPECT_TRUE(Eventually([&] {
    auto locked = client_->app().GetSettings().Lock();
    return locked->accounts.size() == 1 && locked->accounts[0].identity == "1";
  }));
  // The account posted above set no receiving server, only the mailbox type and id, so this value
  // was filled in on the way.
  EXPECT_EQ(client_->app().GetSettings().Lock()->accounts[0].receiveServer, "pop.qq.com");

  before = client_->ScreenResults().size();
  Post(std::make_unique<EventCreateFilter>(SenderFilter{"", 2, "Boss@Example.org"},
                                           client_->screen().handle()));
  ASSERT_EQ(Await(before), S_OK);
  before = client_->ScreenResults().size();
  // The same address in other letter case and with the other type must be refused, so neither
  // difference makes a filter new.
  Post(std::make_unique<EventCreateFilter>(SenderFilter{"", 1, "boss@example.ORG"},
                                           client_->screen().handle()));
  EXPECT_EQ(Await(before), E_ENTRY_EXISTS);
  ASSERT_EQ(Command({"filter", "list", "carol_02"}), 0);
  // Comparing the whole output shows that the refused filter left no second row and that the first
  // kept its spelling.
  EXPECT_EQ(output_, "1 white Boss@Example.org\n");
  ASSERT_EQ(Command({"account", "list", "carol_02"}), 0);
  EXPECT_EQ(output_.find(kMailboxPassword), std::string::npos);
  EXPECT_NE(output_.find("carol@qq.com"), std::string::npos);
}

TEST_F(FamiliesTest, TheErrorReportUploadsTheLogWithoutPasswords) {
  RegisterAndOpenTunnel("dave_01");
  ASSERT_EQ(
      Command({"account", "add", "dave_01", "dave@163.com"}, std::string(kMailboxPassword) + "\n"),
      0);
  ASSERT_TRUE(FileHolds("config.xml", "dave@163.com"));
  const std::string logBefore = client_->ClientLog();
  // Also makes sure that the copy is not empty, since searching the report for an empty string
  // would succeed whatever was uploaded.
  ASSERT_NE(logBefore.find("获取Account成功"), std::string::npos);
  const std::size_t before = client_->ScreenResults().size();
  Post(std::make_unique<EventErrorReport>("收不到信", 0, client_->screen().handle()));
  ASSERT_EQ(Await(before), S_OK);
  ASSERT_EQ(Command({"reports", "list"}), 0);
  EXPECT_NE(output_.find(" dave_01 "), std::string::npos) << output_;
  ASSERT_EQ(Command({"reports", "show", "1"}), 0);
  EXPECT_NE(output_.find("description: 收不到信\n"), std::string::npos) << output_;
  EXPECT_NE(output_.find("file: " + clientDir_.File("log.txt")), std::string::npos);
  EXPECT_NE(output_.find(logBefore), std::string::npos) << "the log as it was when sent";
  EXPECT_EQ(output_.find(kMailboxPassword), std::string::npos);
  // The search is case-sensitive, so the capital S in the mailbox password cannot match here; only
  // the login password or the plain word can.
  EXPECT_EQ(output_.find("secret"), std::string::npos) << "nor the user's own password";
}

TEST_F(FamiliesTest, TheFirstLoginDownloadsAccountsAndSettings) {
  // Everything is set up before the client exists, so the data can only come from the downloads
  // after login, not from a push.
  ASSERT_EQ(Command({"user", "add", "erin_01", "--password", "secret"}), 0);
  ASSERT_EQ(Command({"account", "add", "erin_01", "erin@gmail.com"}, "pw\n"), 0);
  ASSERT_EQ(Command({"config", "set", "erin_01", "endtime=1200", "download=3"}), 0);
  ASSERT_EQ(Command({"filter", "add", "erin_01", "ads@example.org"}), 0);
  StartClient();
  // Starts from the client's own record and replaces just the name and password, which keeps its
  // other fields as the client had them.
  UserRecord user = client_->app().GetSettings().Lock()->user;
  user.userName = "erin_01";
  user.password = "secret";
  std::size_t before = client_->ScreenResults().size();
  Post(std::make_unique<EventLogin>(user, client_->screen().handle()));
  ASSERT_EQ(Await(before), S_OK);
  before = client_->ScreenResults().size();
  ASSERT_EQ(PostFirstLoginDownloads(client_->app().GetEventReporter(), client_->screen().handle()),
            S_OK);
  ASSERT_EQ(Await(before), S_OK) << "the sync settings report to the login screen";
  // Each file is waited for separately, because the one result awaited above does not say that the
  // other downloads have finished.
  ASSERT_TRUE(FileHolds("rss.xml", "自定义"));
  ASSERT_TRUE(FileHolds("config.xml", "erin@gmail.com"));
  ASSERT_TRUE(FileHolds("filter.xml", "ads@example.org"));
  EXPECT_NE(ClientFile("config.xml").find("imap.gmail.com"), std::string::npos);
  EXPECT_NE(ClientFile("config.xml").find("<end_time>1200</end_time>"), std::string::npos);
  EXPECT_NE(ClientFile("config.xml").find("<download>3</download>"), std::string::npos);
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

}  // namespace
}  // namespace orv
