// The account and filter commands' own rules, before anything reaches the
// engine: an account or entry named by id or address, the words each verb
// takes, a public mailbox's servers, a change that changes nothing, and
// which calls read the mailbox password.
#include <gtest/gtest.h>

#include "app/AccountEditing.h"
#include "app/FilterEditing.h"
#include "headless/ControlCommands.h"
#include "tests/unit/app/AppFixture.h"

namespace orv::control {
namespace {

// Runs the account and filter commands through RunRequest against an app whose settings SetUp
// fills with two mailbox accounts and one black-list entry, so the cases name them by the ids 7, 8
// and 3 or by address. Each Run passes the words of the call and, where one is given, the password
// as an input line, and the tests look at the exit code, the message or the rendered list. The
// journal must stay empty after a refused or unchanged call. The last test needs no app and asks
// the command table directly.
MailAccount Account(const char* identity, const char* address, std::int32_t status,
                    std::int32_t mailboxType, bool isDefault) {
  MailAccount a;
  a.identity = identity;
  a.address = address;
  a.status = status;
  a.mailboxType = mailboxType;
  a.isDefault = isDefault;
  // One value serves all three names, so setting the name to "li" again is no change; the test of
  // the unchanged account relies on this and on the password below.
  a.name = a.login = a.displayName = "li";
  a.password = "mailpw";
  a.receiveServer = "pop.163.com";
  a.sendServer = "smtp.163.com";
  return a;
}

class ControlAccountFilterTest : public test::AppFixture {
 protected:
  void SetUp() override {
    Start();
    auto s = app_->GetSettings().Lock();
    // Account 7 is working, public and the default; account 8 is custom and still being set up.
    // The refusals below need these states: server settings for 7, a new name for 8, making 7 the
    // default again.
    s->accounts = {Account("7", "li@163.com", 0, kPublicMailbox, true),
                   Account("8", "ann@home.cn", 1, kCustomMailbox, false)};
    s->filters = {{"3", kBlackList, "spam@ads.com"}};
    // Start has to run first, since app_ is dereferenced here and for the settings above.
    context_ = std::make_unique<Context>(*app_, StartupProgram{}, [] {});
  }

  Reply Run(std::vector<std::string> args, std::vector<std::string> input = {}) {
    // The JSON flag stays false because the tests read the Reply itself and choose its form
    // through Render.
    return RunRequest(*context_, Request{false, std::move(args), std::move(input)});
  }

  std::unique_ptr<Context> context_;
};

TEST_F(ControlAccountFilterTest, WrongCallsAreRefusedBeforeAnythingIsPosted) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> input;
    int code;
    std::string said;
  };
  const Case cases[] = {
      {{"account", "modify", "7", "receive-server=pop.x.cn"}, {}, 2, "takes no server settings"},
      {{"account", "modify", "li@163.com", "colour=red"}, {}, 2, "unknown setting \"colour\""},
      {{"account", "modify", "7", "send-ssl=maybe"}, {}, 2, "send-ssl takes yes or no"},
      {{"account", "modify", "ann@home.cn", "name=Ann"}, {}, 65, "being set up"},
      {{"account", "remove", "nobody@163.com"}, {}, 2, "no mailbox account is chosen"},
      {{"account", "default", "li@163.com"}, {}, 65, "the default account already"},
      {{"account", "default"}, {}, 2, "expected account default ACCOUNT"},
      {{"account", "add", "custom", "a@b.cn", "login=a", "type=smtp"},
       {"pw"},
       2,
       "type takes pop3 or imap"},
      {{"account", "add", "custom", "a@b.cn"}, {"pw"}, 65, "enter the login name"},
      {{"account", "add", "custom", "a@b.cn", "name=a"}, {"pw"}, 2, "unknown setting \"name\""},
      {{"account", "add", "elsewhere", "a@b.cn"}, {"pw"}, 2, "expected account add public"},
      {{"account", "list", "all"}, {}, 2, "takes no arguments"},
      {{"filter", "remove", "9"}, {}, 2, "no filter entry is chosen"},
      {{"filter", "modify", "spam@ads.com", "black", "spam@ads"}, {}, 65, "mail address is wrong"},
      {{"filter", "add", "grey", "a@b.cn"}, {}, 2, "expected filter list"},
      {{"filter", "mode", "blue"}, {}, 2, "expected filter list"},
  };
  for (const Case& c : cases) {
    const Reply reply = Run(c.args, c.input);
    // The failure text reads args[1], so a new case needs at least two arguments.
    EXPECT_EQ(reply.exitCode(), c.code) << c.args[1] << " " << c.args.back();
    EXPECT_NE(reply.message().find(c.said), std::string::npos) << reply.message();
  }
  // Checked once after the loop: a post by any case fails here, without telling which case it was.
  EXPECT_EQ(journal_.Entries(), std::vector<std::string>{});
}

TEST_F(ControlAccountFilterTest, AChangeThatChangesNothingIsToldAndNotPosted) {
  // No password line keeps the stored one; the same one typed again too.
  for (const std::vector<std::string>& input :
       {std::vector<std::string>{}, std::vector<std::string>{"mailpw"}}) {
    const Reply reply = Run({"account", "modify", "7", "your-name=li"}, input);
    // Changing nothing counts as success, unlike making the default account the default again,
    // which is refused with 65.
    EXPECT_EQ(reply.exitCode(), 0);
    EXPECT_EQ(reply.message(), "nothing changed");
  }
  EXPECT_EQ(journal_.Entries(), std::vector<std::string>{});
}

TEST_F(ControlAccountFilterTest, TheListsShowTheRecordsAsTheScreensKeepThem) {
  // Render(true) gives JSON, in which the status number stands beside its word; Render(false)
  // gives text, with a row's values joined by tabs.
  const std::string accounts = Run({"account", "list"}).Render(true);
  EXPECT_NE(accounts.find("{\"id\": \"7\", \"address\": \"li@163.com\", \"status\": 0, \"state\": "
                          "\"working\", \"default\": true, \"kind\": \"public\""),
            std::string::npos)
      << accounts;
  EXPECT_NE(accounts.find("\"status\": 1, \"state\": \"being set up\""), std::string::npos)
      << accounts;
  const std::string filters = Run({"filter", "list"}).Render(false);
  // SetUp stores an entry but sets no mode, so the mode reads none although the black list is not
  // empty.
  EXPECT_NE(filters.find("mode: none"), std::string::npos) << filters;
  EXPECT_NE(filters.find("3\tblack\tspam@ads.com"), std::string::npos) << filters;
}

TEST(ControlCommandInputTest, OnlyTheAccountCallsThatTakeAPasswordReadStandardInput) {
  const Command& account = *FindCommand("account");
  EXPECT_TRUE(ReadsInput(account, {"add", "public", "1", "login=li"}));
  EXPECT_TRUE(ReadsInput(account, {"modify", "7"}));
  EXPECT_FALSE(ReadsInput(account, {"list"}));
  EXPECT_FALSE(ReadsInput(account, {"remove", "7"}));
  // Without a verb the account command reads nothing, whereas password below reads its input
  // without any argument.
  EXPECT_FALSE(ReadsInput(account, {}));
  EXPECT_FALSE(ReadsInput(*FindCommand("filter"), {"add", "black", "a@b.cn"}));
  EXPECT_TRUE(ReadsInput(*FindCommand("password"), {}));
}

}  // namespace
}  // namespace orv::control
