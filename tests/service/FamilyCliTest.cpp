// The families' administrative commands in-process against a data
// directory: what they store, what they announce, what they print (never a
// mailbox password) and their error messages.
#include <gtest/gtest.h>

#include <sstream>

#include "service/cli/Cli.h"
#include "service/store/Store.h"
#include "tests/support/TempDir.h"

namespace orv::service {
namespace {

class FamilyCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"user", "add", "alice_01", "--password", "secret"}), kExitOk);
  }

  // The option is added at the end, so an argument list ending in a bare --password is followed
  // directly by --data. The list is taken by value, which leaves the callers' case tables
  // unchanged.
  int Run(std::vector<std::string> args, const std::string& input = "") {
    args.push_back("--data");
    args.push_back(Data());
    std::istringstream in(input);
    out_.str("");
    err_.str("");
    Console console{in, out_, err_, false};
    return RunCommandLine(args, console);
  }

  std::string Data() const { return dir_.path() + "data"; }

  // Callers use the result within one statement, so the store is closed again before the next
  // command opens the directory.
  std::unique_ptr<Store> Open() {
    std::unique_ptr<Store> store;
    std::string error;
    EXPECT_EQ(Store::Open(Data(), 1000, store, error), S_OK) << error;
    return store;
  }

  std::vector<std::string> Pending() {
    std::vector<std::string> keywords;
    EXPECT_EQ(Open()->notices().TakePending("alice_01", keywords), S_OK);
    return keywords;
  }

  orv::test::TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(FamilyCliTest, AccountAddReadsThePasswordAndListNeverShowsIt) {
  ASSERT_EQ(
      Run({"account", "add", "alice_01", "lilei@163.com", "--name", "工作"}, "Top-Secret-7\n"),
      kExitOk)
      << err_.str();
  EXPECT_EQ(out_.str(), "account 1 added for alice_01 (lilei@163.com)\n");
  EXPECT_EQ(Pending(), (std::vector<std::string>{"ACCOUNT"}));
  ASSERT_EQ(Run({"account", "list", "alice_01"}), kExitOk);
  EXPECT_EQ(out_.str(),
            "1 lilei@163.com name \"工作\" sender \"工作\" login \"lilei@163.com\" POP3 "
            "pop.163.com:995 ssl, SMTP smtp.163.com:465 ssl, default, status 0\n");
  std::vector<MailboxAccount> stored;
  ASSERT_EQ(Open()->accounts().List("alice_01", stored), S_OK);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].password, "Top-Secret-7");
}

TEST_F(FamilyCliTest, TheOperatorGivesAddressesOnlyOnce) {
  ASSERT_EQ(Run({"user", "add", "carol_01", "--password", "secret", "--address", "carol@126.com"}),
            kExitOk)
      << err_.str();
  EXPECT_EQ(out_.str(), "user carol_01 added with the address carol@126.com\n");
  EXPECT_EQ(Run({"user", "add", "dave_001", "--password", "secret", "--address", "Carol@126.com"}),
            kExitFailure);
  EXPECT_EQ(err_.str(), "orvantide-service: Carol@126.com is the address of 'carol_01'\n");
  EXPECT_EQ(Run({"account", "add", "alice_01", "carol@126.com"}, "Top-Secret-7\n"), kExitFailure);
  EXPECT_EQ(Run({"account", "add", "carol_01", "carol@126.com"}, "Top-Secret-7\n"), kExitOk);
  EXPECT_EQ(Run({"account", "add", "alice_01", "lilei@163.com"}, "Top-Secret-7\n"), kExitOk);
  std::string owner;
  ASSERT_EQ(Open()->accounts().OwnerOf("LILEI@163.com", owner), S_OK);
  EXPECT_EQ(owner, "alice_01");

  MailboxAccount claimed;
  claimed.address = "own@126.com";
  claimed.name = claimed.login = claimed.displayName = "own";
  claimed.receive = "pop.126.com";
  claimed.send = "smtp.126.com";
  ASSERT_EQ(Open()->accounts().Add("alice_01", claimed, 10, AddressClaim::kByUser), S_OK);
  ASSERT_EQ(Run({"account", "list", "alice_01"}), kExitOk);
  EXPECT_NE(out_.str().find(", status 0, address not proven: cannot send\n"), std::string::npos)
      << out_.str();
}

TEST_F(FamilyCliTest, AccountChangeAnnouncesAStatusOfItsOwn) {
  ASSERT_EQ(Run({"account", "add", "alice_01", "a@example.org", "--receive", "pop.example.org",
                 "--send", "smtp.example.org", "--protocol", "imap", "--receive-port", "993"},
                "pw\n"),
            kExitOk)
      << err_.str();
  Pending();
  ASSERT_EQ(Run({"account", "change", "alice_01", "1", "--status", "2"}), kExitOk) << err_.str();
  EXPECT_EQ(Pending(), (std::vector<std::string>{"ACCOUNTSTATUS"}));
  ASSERT_EQ(Run({"account", "change", "alice_01", "1", "--name", "home", "--password"}, "new-pw\n"),
            kExitOk);
  EXPECT_EQ(Pending(), (std::vector<std::string>{"ACCOUNT"}));
  MailboxAccount stored;
  ASSERT_EQ(Open()->accounts().Find("alice_01", 1, stored), S_OK);
  EXPECT_EQ(stored.name, "home");
  EXPECT_EQ(stored.password, "new-pw");
  EXPECT_EQ(stored.status, 2);
  EXPECT_EQ(stored.protocol, 2);
  EXPECT_EQ(stored.receivePort, 993);
  ASSERT_EQ(Run({"account", "remove", "alice_01", "1"}), kExitOk);
  EXPECT_EQ(Pending(), (std::vector<std::string>{"ACCOUNT"}));
}

TEST_F(FamilyCliTest, ConfigFilterRssAndNewsFlashChangesAreAnnounced) {
  const struct {
    std::vector<std::string> args;
    const char* keyword;
  } cases[] = {
      {{"config", "set", "alice_01", "starttime=600", "accountlimit=4"}, "CONFIGURATION"},
      {{"filter", "add", "alice_01", "spam@x.cn"}, "FILTER"},
      {{"filter", "remove", "alice_01", "1"}, "FILTER"},
      {{"rss", "add-category", "新闻"}, "RSS"},
      {{"rss", "add-feed", "头条", "http://feeds.example/a", "--parent", "2"}, "RSS"},
      {{"newsflash", "set", "alice_01", "city=021", "news=0"}, "NEWSFLASH"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.args), kExitOk) << c.args[0] << ": " << err_.str();
    EXPECT_EQ(Pending(), (std::vector<std::string>{c.keyword})) << c.args[0];
  }
  ASSERT_EQ(Run({"config", "show", "alice_01"}), kExitOk);
  EXPECT_NE(out_.str().find("starttime=600\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("accountlimit=4\n"), std::string::npos);
  EXPECT_NE(out_.str().find("userverified=0\n"), std::string::npos);
  ASSERT_EQ(Run({"newsflash", "show", "alice_01"}), kExitOk);
  EXPECT_EQ(out_.str(), "weather=1\ncity=021\nnews=0\n");
  ASSERT_EQ(Run({"rss", "list"}), kExitOk);
  EXPECT_EQ(out_.str(),
            "1 category 自定义\n2 category 新闻\n  3 feed 头条 http://feeds.example/a\n");
}

TEST_F(FamilyCliTest, ReportsAreListedAndShownWhole) {
  ErrorReport report;
  report.user = "alice_01";
  report.receivedMs = 1767225600000;  // 2026-01-01 00:00:00 UTC
  report.filename = "/opt/orvantide/log.txt";
  report.describe = "收不到信";
  report.log = "ERR: 10:00:00: 第一行\r\nERR: 10:00:01: \x1b[2Jtwo\r\n";
  ASSERT_EQ(Open()->reports().Add(report), S_OK);
  ASSERT_EQ(Run({"reports", "list"}), kExitOk);
  EXPECT_EQ(out_.str(), "1 2026-01-01 00:00:00 UTC alice_01 " + std::to_string(report.log.size()) +
                            " log bytes \"收不到信\"\n");
  ASSERT_EQ(Run({"reports", "show", "1"}), kExitOk);
  EXPECT_EQ(out_.str(),
            "report 1 from alice_01 at 2026-01-01 00:00:00 UTC\n"
            "file: /opt/orvantide/log.txt\ntype: 0\ndescription: 收不到信\n"
            "log (" +
                std::to_string(report.log.size()) +
                " bytes):\n"
                "ERR: 10:00:00: 第一行\r\nERR: 10:00:01: ?[2Jtwo\r\n");
  EXPECT_EQ(Run({"reports", "show", "2"}), kExitFailure);
  EXPECT_NE(err_.str().find("no report 2"), std::string::npos);
}

TEST_F(FamilyCliTest, WrongCommandLinesAreExplained) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"account", "add", "alice_01", "a@163.com", "--password", "x"},
       kExitUsage,
       "add always asks for the password"},
      {{"account", "add", "alice_01", "a@163.com", "--password"},
       kExitUsage,
       "add always asks for the password"},
      {{"account", "add", "alice_01", "a@163.com"}, kExitUsage, "no mailbox password"},
      {{"account", "add", "alice_01", "a@unknown.example"}, kExitUsage, "no servers known"},
      {{"account", "add", "ghost_01", "a@163.com"}, kExitFailure, "no user 'ghost_01'"},
      {{"account", "change", "alice_01", "x"}, kExitUsage, "'x' is not an ID"},
      {{"account", "remove", "alice_01", "5"}, kExitFailure, "alice_01 has no account 5"},
      {{"account", "rename"}, kExitUsage, "expected add, change"},
      {{"config", "set", "alice_01", "starttime=1440"}, kExitUsage, "starttime is a number from 0"},
      {{"config", "set", "alice_01", "colour=red"}, kExitUsage, "unknown key 'colour'"},
      {{"config", "set", "alice_01", "userverified=1"}, kExitUsage, "unknown key 'userverified'"},
      {{"filter", "add", "alice_01", "a b"}, kExitUsage, "no blanks"},
      {{"filter", "add", "alice_01", "a@b.c", "--type", "grey"}, kExitUsage, "black or white"},
      {{"rss", "add-feed", "x", "ftp://a"}, kExitUsage, "http or https"},
      {{"rss", "add-feed", "x", "http://a"}, kExitUsage, "needs --parent"},
      {{"rss", "add-feed", "x", "http://a", "--parent", "1"}, kExitFailure, "custom category"},
      {{"rss", "remove", "1"}, kExitFailure, "the custom category 1 stays"},
      {{"newsflash", "set", "alice_01", "city=beijing"}, kExitUsage, "city=DIGITS"},
      {{"reports", "show"}, kExitUsage, "show needs one ID"},
      {{"sms", "show", "alice_01"}, kExitUsage, "expected list"},
      {{"sms", "list", "bob_0001"}, kExitFailure, "bob_0001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.args), c.code) << c.args[0] << " " << c.args[1] << ": " << err_.str();
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
  }
}

TEST_F(FamilyCliTest, SmsListShowsEachBackedUpMessageOnOneLine) {
  ASSERT_EQ(Run({"sms", "list", "alice_01"}), kExitOk);
  EXPECT_EQ(out_.str(), "alice_01 has no SMS backed up\n");
  ASSERT_EQ(
      Open()->sms().Add("alice_01", {{"in", std::string(32, 'a'), "Wed,1 Oct 2008 11:04:05 +0800",
                                      "10086", "13800138000", "两行\n\x1b[2J"}}),
      S_OK);
  ASSERT_EQ(Run({"sms", "list", "alice_01"}), kExitOk);
  EXPECT_EQ(out_.str(), "in " + std::string(32, 'a') +
                            " \"Wed,1 Oct 2008 11:04:05 +0800\" from \"10086\" to "
                            "\"13800138000\" \"两行??[2J\"\n");
}

TEST_F(FamilyCliTest, EveryFamilyCommandHasHelp) {
  for (const char* command :
       {"account", "config", "filter", "reports", "rss", "newsflash", "sms"}) {
    EXPECT_EQ(Run({command, "--help"}), kExitOk) << command;
    EXPECT_NE(out_.str().find(std::string("Usage: orvantide-service ") + command),
              std::string::npos)
        << out_.str();
  }
}

}  // namespace
}  // namespace orv::service
