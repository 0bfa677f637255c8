// The administrative commands run in-process against a data directory.
#include <gtest/gtest.h>
#include <sysexits.h>

#include <filesystem>
#include <sstream>

#include "service/cli/Cli.h"
#include "service/store/Store.h"
#include "tests/support/TempDir.h"

namespace orv::service {
namespace {

// Passes argument lists to RunCommandLine with string streams in place of the terminal, then
// checks the exit code and the text written to either stream. Commands within a test share nothing
// but the data directory, so a later command, or a Store opened on it, sees what an earlier one
// saved. Run() empties both streams first, so their text belongs to the latest command.
class CliTest : public ::testing::Test {
 protected:
  // Passes the arguments on unchanged and does not add --data, which lets tests leave that option
  // out and check the complaint.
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
  EXPECT_EQ(Run({"user", "add", "alice_01", "--data", Data()}, "s3cret\n"), kExitOk);
  EXPECT_EQ(out_.str(), "user alice_01 added\n");
  EXPECT_EQ(Run({"user", "add", "alice_01", "--data", Data(), "--password", "s3cret-2"}),
            kExitFailure);
  EXPECT_NE(err_.str().find("exists already"), std::string::npos);
  std::unique_ptr<Store> store;
  std::string error;
  ASSERT_EQ(Store::Open(Data(), 1000, store, error), S_OK);
  UserRecord user;
  ASSERT_EQ(store->users().Find("alice_01", user), S_OK);
  EXPECT_TRUE(VerifyPassword("s3cret", user.password));
}

// A folder that does not exist is a mistake (a typo, the wrong user's
// folder): only the command that sets up a new one creates it.
TEST_F(CliTest, AMissingDataFolderIsRefusedUnlessTheCommandCreatesData) {
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"user", "list"}, kExitFailure},
      {{"user", "passwd", "alice_01", "--password", "other-pw-1"}, kExitFailure},
      {{"notify", "alice_01", "MESSAGE"}, kExitFailure},
      {{"config", "show", "alice_01"}, kExitFailure},
      {{"deliver", "alice_01"}, EX_CONFIG},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--data", Data()});
    EXPECT_EQ(Run(args, "From: a@example.org\n\nhello\n"), c.code) << args[0];
    EXPECT_NE(err_.str().find("the data folder " + Data() + " does not exist"), std::string::npos)
        << err_.str();
    EXPECT_FALSE(std::filesystem::exists(Data())) << args[0];
  }
  EXPECT_EQ(Run({"user", "add", "alice_01", "--data", Data(), "--password", "s3cret"}), kExitOk);
  EXPECT_TRUE(std::filesystem::exists(Data() + "/service.db"));
  EXPECT_EQ(Run({"user", "list", "--data", Data()}), kExitOk);
}

TEST_F(CliTest, UserStateAndListing) {
  ASSERT_EQ(Run({"user", "add", "bobby_01", "--data", Data(), "--password", "secret"}), kExitOk);
  ASSERT_EQ(Run({"user", "disable", "bobby_01", "--data", Data()}), kExitOk);
  ASSERT_EQ(Run({"user", "list", "--data", Data()}), kExitOk);
  EXPECT_EQ(out_.str(), "bobby_01 disabled\n");
  EXPECT_EQ(Run({"user", "enable", "carol_02", "--data", Data()}), kExitFailure);
  EXPECT_NE(err_.str().find("no user 'carol_02'"), std::string::npos);
}

TEST_F(CliTest, WrongCommandLinesAreExplained) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{}, kExitUsage, "Usage: orvantide-service COMMAND"},
      {{"frobnicate"}, kExitUsage, "unknown command 'frobnicate'"},
      {{"user", "add", "alice_01"}, kExitUsage, "--data DIR is required"},
      {{"user", "add", "--data", "d"}, kExitUsage, "add needs one NAME"},
      {{"user", "rename", "a", "--data", "d"}, kExitUsage, "expected add, passwd"},
      {{"user", "add", "alice_02", "--data", "d"}, kExitUsage, "no password on standard input"},
      {{"user", "add", "ab", "--data", "d", "--password", "secret"}, kExitUsage, "6 to 16 letters"},
      {{"user", "add", "中文名字", "--data", "d", "--password", "secret"},
       kExitUsage,
       "6 to 16 letters"},
      {{"user", "add", "alice b", "--data", "d", "--password", "secret"},
       kExitUsage,
       "6 to 16 letters"},
      {{"user", "add", "x@y.org", "--data", "d", "--password", "secret"},
       kExitUsage,
       "6 to 16 letters"},
      {{"user", "add", "alice_02", "--data", "d", "--password", "pw"},
       kExitUsage,
       "a password has 6 to 16"},
      {{"user", "add", "alice_02", "--data", "d", "--password", "a secret"},
       kExitUsage,
       "a password has 6 to 16"},
      {{"user", "passwd", "alice", "--data", "d", "--password", "密码密码"},
       kExitUsage,
       "a password has 6 to 16"},
      {{"notify", "alice_01", "--data", "d"}, kExitUsage, "expected NAME KEYWORD"},
      {{"notify", "alice_01", "PIM", "--data", "d"}, kExitUsage, "unknown keyword 'PIM'"},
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
    // No --data is given, so help has to be answered before the required options are checked. It
    // goes to standard output, while usage errors go to the error stream.
    EXPECT_EQ(Run({command, "--help"}), kExitOk) << command;
    EXPECT_NE(out_.str().find(std::string("Usage: orvantide-service ") + command),
              std::string::npos)
        << out_.str();
  }
  EXPECT_EQ(Run({"--help"}), kExitOk);
}

TEST_F(CliTest, NotifyNeedsAKnownUser) {
  std::filesystem::create_directories(Data());
  EXPECT_EQ(Run({"notify", "ghost_01", "message", "--data", Data()}), kExitFailure);
  EXPECT_NE(err_.str().find("no user 'ghost_01'"), std::string::npos);
  ASSERT_EQ(Run({"user", "add", "ghost_01", "--data", Data(), "--password", "secret"}), kExitOk);
  EXPECT_EQ(Run({"notify", "ghost_01", "message", "--data", Data()}), kExitOk);
  EXPECT_EQ(out_.str(), "MESSAGE noted for ghost_01\n");
}

}  // namespace
}  // namespace orv::service
