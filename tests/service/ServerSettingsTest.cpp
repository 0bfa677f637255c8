// The operator's file of mail providers (DATA/servers.conf): its lines,
// and the commands and MailConfig answering from it instead of the
// shipped examples.
#include <gtest/gtest.h>

#include <fstream>

#include "CommandRunner.h"
#include "service/families/Providers.h"
#include "service/families/ServerSettingsFile.h"
#include "tests/support/TempDir.h"

namespace orv::service {
namespace {

TEST(ServerSettingsTest, LinesAreProvidersOrRefusedByNumber) {
  std::vector<MailProvider> providers;
  std::string error;
  ASSERT_TRUE(
      ParseServerSettings("# comment\n\n12 Example.NET imap imap.example.net 993 ssl "
                          "smtp.example.net 587 plain  # trailing\n"
                          "3 mail.test pop3 pop.mail.test 110 plain smtp.mail.test 25 ssl\n",
                          providers, error))
      << error;
  ASSERT_EQ(providers.size(), 2u);
  EXPECT_EQ(providers[0].id, 12);
  EXPECT_EQ(providers[0].domain, "example.net");
  EXPECT_EQ(providers[0].protocol, kImap);
  EXPECT_EQ(providers[0].receive, "imap.example.net");
  EXPECT_EQ(providers[0].receivePort, 993);
  EXPECT_TRUE(providers[0].receiveSsl);
  EXPECT_EQ(providers[0].sendPort, 587);
  EXPECT_FALSE(providers[0].sendSsl);
  EXPECT_EQ(providers[1].protocol, kPop3);
  const char* wrong[] = {
      "1 example.net smtp imap.example.net 993 ssl smtp.example.net 465 ssl",
      "1 example.net imap imap.example.net 0 ssl smtp.example.net 465 ssl",
      "1 example.net imap imap.example.net 993 tls smtp.example.net 465 ssl",
      "1 example.net imap imap.example.net 993 ssl smtp.example.net 465",
      "1 example.net imap imap.example.net 993 ssl smtp.example.net 465 ssl extra",
      "0 example.net imap imap.example.net 993 ssl smtp.example.net 465 ssl",
      "1 localhost imap imap.example.net 993 ssl smtp.example.net 465 ssl",
      "1 example.net imap bad/host 993 ssl smtp.example.net 465 ssl",
      "1 a.net imap i.a.net 993 ssl s.a.net 465 ssl\n1 b.net imap i.b.net 993 ssl s.b.net 465 ssl",
  };
  for (const char* text : wrong) {
    providers.clear();
    EXPECT_FALSE(ParseServerSettings(text, providers, error)) << text;
    EXPECT_TRUE(providers.empty());
  }
  EXPECT_EQ(error, "line 2 is not a provider (or its ID is taken)");
}

class ServerSettingsFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::string error;
    // Back to the shipped examples for the tests that follow in this process.
    EXPECT_EQ(UseServerSettings(dir_.path() + "none", error), S_OK);
  }

  orv::test::TempDir dir_;
  test::CommandRunner run_{dir_.path() + "data"};
};

TEST_F(ServerSettingsFileTest, TheOperatorsFileReplacesTheShippedExamples) {
  ASSERT_EQ(run_({"user", "add", "alice_01", "--password", "secret"}), kExitOk);
  ASSERT_EQ(run_({"account", "providers"}), kExitOk);
  EXPECT_NE(run_.Out().find("7 gmail.com IMAP imap.gmail.com:993 ssl"), std::string::npos);
  std::ofstream(dir_.path() + "data/servers.conf")
      << "4 example.net imap imap.example.net 993 ssl smtp.example.net 587 plain\n";
  ASSERT_EQ(run_({"account", "providers"}), kExitOk);
  EXPECT_EQ(run_.Out(), "4 example.net IMAP imap.example.net:993 ssl, SMTP smtp.example.net:587\n");
  ASSERT_EQ(run_({"account", "add", "alice_01", "li@example.net"}, "pw\n"), kExitOk) << run_.Err();
  ASSERT_EQ(run_({"account", "list", "alice_01"}), kExitOk);
  EXPECT_NE(run_.Out().find("IMAP imap.example.net:993 ssl, SMTP smtp.example.net:587"),
            std::string::npos)
      << run_.Out();
  EXPECT_EQ(run_({"account", "add", "alice_01", "li@gmail.com"}, "pw\n"), kExitUsage);

  std::ofstream(dir_.path() + "data/servers.conf") << "4 example.net imap\n";
  EXPECT_EQ(run_({"account", "providers"}), kExitFailure);
  EXPECT_NE(run_.Err().find("servers.conf: line 1 is not a provider"), std::string::npos)
      << run_.Err();
}

}  // namespace
}  // namespace orv::service
