// Sending end to end over real TCP: a mail written with orvantide-sendmail
// goes from the client's Outbox through orvantide-service to a --sendmail
// stand-in, and the client keeps it in Sent; a service that refuses it
// puts it back into Drafts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "events/Events.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ClientHarness;
using test::Eventually;

class SendMailTest : public ::testing::Test {
 protected:
  // The service with a stand-in mail system that exits with `status`, and
  // alice's client, registered, with the account alice@163.com.
  void Start(int status) {
    const std::string script = serviceDir_.path() + "sendmail.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " << serviceDir_.path()
                          << "args\ncat >> " << serviceDir_.path() << "message\nexit " << status
                          << "\n";
    ::chmod(script.c_str(), 0700);
    ASSERT_TRUE(service_.Start({}, {"--sendmail", script}));
    ASSERT_TRUE(test::WriteSiteFile(clientDir_.path(), service_.ports()));
    client_ = std::make_unique<ClientHarness>(clientDir_.path());
    ASSERT_EQ(client_->result(), S_OK);
    client_->app().GetEventReporter().PostEvent(
        std::make_unique<EventRegister>("alice", "secret", client_->screen().handle()));
    ASSERT_TRUE(Eventually([&] { return client_->ScreenResults().size() == 1; }));
    ASSERT_TRUE(Eventually([&] { return service_.CountInLog("tunnel: open for alice") == 1; }));
    ASSERT_EQ(service_.CommandWithInput({"account", "add", "alice", "alice@163.com"}, "pw\n"), 0);
    ASSERT_TRUE(
        Eventually([&] { return client_->app().GetSettings().Lock()->accounts.size() == 1; }));
  }
  // orvantide-sendmail, as a mail program runs it.
  int Sendmail(const std::string& message) {
    const std::string input = clientDir_.path() + "mail.txt";
    std::ofstream(input) << message;
    const std::string command =
        std::string(ORV_SENDMAIL_BINARY) + " -t -oi --dir " + clientDir_.path() + " < " + input;
    return std::system(command.c_str());
  }
  std::size_t Count(const std::string& folder) {
    std::size_t count = 0;
    for (const char* sub : {"/new", "/cur"}) {
      const fs::path dir = client_->app().GetMailDirectory() + "墨隼/" + folder + sub;
      if (!fs::exists(dir)) continue;
      for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++count;
    }
    return count;
  }
  std::string Recorded(const char* name) {
    std::ifstream in(serviceDir_.path() + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::TempDir serviceDir_;
  test::TempDir clientDir_;
  test::ServiceProcess service_{serviceDir_.path()};
  std::unique_ptr<ClientHarness> client_;
};

constexpr char kMail[] =
    "From: alice@163.com\nTo: Out <out@example.org>\nSubject: =?utf-8?B?5ZGo5pyr?=\n\n周末见\n";

TEST_F(SendMailTest, AMailWrittenWithSendmailReachesTheMailSystemOnceAndIsKeptInSent) {
  Start(0);
  ASSERT_EQ(Sendmail(kMail), 0);
  ASSERT_TRUE(Eventually([&] { return Count(".Sent") == 1; })) << client_->ClientLog();
  EXPECT_EQ(Count(".Outbox"), 0u);
  EXPECT_EQ(Recorded("args"), "-i\n-f\nalice@163.com\n--\nout@example.org\n");
  const std::string message = Recorded("message");
  EXPECT_NE(message.find("5ZGo5pyr6KeB"), std::string::npos) << message;  // 周末见, base64
  EXPECT_NE(message.find("alice@163.com"), std::string::npos) << message;
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpCreate), 1);
  EXPECT_EQ(client_->app().GetSettings().Lock()->statistics.mailOut, 1u);
}

TEST_F(SendMailTest, AMailTheServiceRefusesGoesBackToDrafts) {
  Start(75);
  ASSERT_EQ(Sendmail(kMail), 0);
  ASSERT_TRUE(Eventually([&] { return Count(".Drafts") == 1; })) << client_->ClientLog();
  EXPECT_EQ(Count(".Outbox"), 0u);
  EXPECT_EQ(Count(".Sent"), 0u);
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpCreate), 1);
}

}  // namespace
}  // namespace orv
