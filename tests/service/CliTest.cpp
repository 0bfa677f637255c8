// The administrative commands run in-process against a data directory.
#include <gtest/gtest.h>

#include <sstream>

#include "service/cli/Cli.h"
#include "service/store/Store.h"
#include "tests/support/TempDir.h"

namespace orv::service {
namespace {

class CliTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    out_.str("");
    err_.str("");
    Console console{in, out_, err_, false};
    return RunCommandLine(args, console);
  }

  std::string Data() const { return dir_.path() + "data"; }

  orv::test::TempDir dir_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(CliTest, UserAddReadsThePasswordFromStandardInput) {
  EXPECT_EQ(Run({"user", "add", "alice", "--data", Data()}, "s3cret\n"), kExitOk);
  EXPECT_EQ(out_.str(), "user alice added\n");
  EXPECT_EQ(Run({"user", "add", "alice", "--data", Data(), "--password", "x"}), kExitFailure);
  EXPECT_NE(err_.str().find("exists already"), std::string::npos);
  std::unique_ptr<Store> store;
  std::string error;
  ASSERT_EQ(Store::Open(Data(), 1000, store, error), S_OK);
  UserRecord user;
  ASSERT_EQ(store->users().Find("alice", user), S_OK);
  EXPECT_TRUE(VerifyPassword("s3cret", user.password));
}

TEST_F(CliTest, UserStateAndListing) {
  ASSERT_EQ(Run({"user", "add", "bob", "--data", Data(), "--password", "pw"}), kExitOk);
  ASSERT_EQ(Run({"user", "disable", "bob", "--data", Data()}), kExitOk);
  ASSERT_EQ(Run({"user", "list", "--data", Data()}), kExitOk);
  EXPECT_EQ(out_.str(), "bob disabled\n");
  EXPECT_EQ(Run({"user", "enable", "carol", "--data", Data()}), kExitFailure);
  EXPECT_NE(err_.str().find("no user 'carol'"), std::string::npos);
}

TEST_F(CliTest, WrongCommandLinesAreExplained) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{}, kExitUsage, "Usage: orvantide-service COMMAND"},
      {{"frobnicate"}, kExitUsage, "unknown command 'frobnicate'"},
      {{"user", "add", "alice"}, kExitUsage, "--data DIR is required"},
      {{"user", "add", "--data", "d"}, kExitUsage, "add needs one NAME"},
      {{"user", "rename", "a", "--data", "d"}, kExitUsage, "expected add, passwd"},
      {{"user", "add", "a", "--data", "d"}, kExitUsage, "no password on standard input"},
      {{"notify", "alice", "--data", "d"}, kExitUsage, "expected NAME KEYWORD"},
      {{"notify", "alice", "PIM", "--data", "d"}, kExitUsage, "unknown keyword 'PIM'"},
      {{"upgrade", "set", "ftp://x", "--data", "d"}, kExitUsage, "not an http or https URL"},
      {{"upgrade", "clear", "--must", "--data", "d"}, kExitUsage, "--must belongs to set"},
      {{"serve"}, kExitUsage, "--data DIR is required"},
      {{"serve", "--data", "d", "--listen", "0.0.0.0:1"}, kExitUsage, "not a loopback address"},
      {{"serve", "--data", "d", "--keepalive", "0"}, kExitUsage, "--keepalive needs a number"},
      {{"serve", "--data", "d", "--max-connections", "0"}, kExitUsage, "from 1 to 100000"},
      {{"serve", "--data", "d", "extra"}, kExitUsage, "unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    const int code = Run(c.args);
    EXPECT_EQ(code, c.code) << err_.str();
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
  }
}

TEST_F(CliTest, EveryCommandHasHelp) {
  for (const char* command : {"serve", "user", "notify", "upgrade"}) {
    EXPECT_EQ(Run({command, "--help"}), kExitOk) << command;
    EXPECT_NE(out_.str().find(std::string("Usage: orvantide-service ") + command),
              std::string::npos)
        << out_.str();
  }
  EXPECT_EQ(Run({"--help"}), kExitOk);
}

TEST_F(CliTest, NotifyNeedsAKnownUser) {
  EXPECT_EQ(Run({"notify", "ghost", "message", "--data", Data()}), kExitFailure);
  EXPECT_NE(err_.str().find("no user 'ghost'"), std::string::npos);
  ASSERT_EQ(Run({"user", "add", "ghost", "--data", Data(), "--password", "pw"}), kExitOk);
  EXPECT_EQ(Run({"notify", "ghost", "message", "--data", Data()}), kExitOk);
  EXPECT_EQ(out_.str(), "MESSAGE noted for ghost\n");
}

}  // namespace
}  // namespace orv::service
