// The gateway's rules in tables: retry delays, sender filters, how an
// account's SSL flag secures its connection, IMAP quoting and codes.
#include <gtest/gtest.h>

#include <vector>

#include "service/gateway/ImapSession.h"
#include "service/gateway/MailboxSession.h"
#include "service/gateway/RetryDelay.h"
#include "service/gateway/SenderFilter.h"

namespace orv::service::test {
namespace {

TEST(GatewayRulesTest, RetriesDoubleFromFifteenSecondsToHalfAnHourAndRefusalsWaitFifteenMinutes) {
  RetryDelay delay;
  std::vector<std::int64_t> seconds;
  for (int i = 0; i < 10; ++i) seconds.push_back(delay.Next(false) / 1000);
  EXPECT_EQ(seconds, (std::vector<std::int64_t>{15, 30, 60, 120, 240, 480, 960, 1800, 1800, 1800}));
  delay.Reset();
  EXPECT_EQ(delay.Next(true), 15 * 60000);  // a refusal never comes back sooner
  EXPECT_EQ(delay.Next(false), 30000);
  for (int i = 0; i < 4; ++i) static_cast<void>(delay.Next(false));
  EXPECT_EQ(delay.Next(true), 960000);  // nor sooner than the series has reached
}

TEST(GatewayRulesTest, SenderFiltersHoldBackByListAndType) {
  const std::vector<SenderFilterEntry> entries = {{1, "Spam@Example.org", kBlackList},
                                                  {2, "@lists.example.net", kBlackList},
                                                  {3, "friend@example.com", kWhiteList}};
  struct Case {
    int type;
    const char* sender;
    bool held;
  } cases[] = {
      {0, "spam@example.org", false},
      {kBlackList, "spam@example.org", true},
      {kBlackList, "SPAM@EXAMPLE.ORG", true},
      {kBlackList, "a@lists.example.net", true},
      {kBlackList, "a@example.net", false},
      {kBlackList, "friend@example.com", false},
      {kWhiteList, "friend@example.com", false},
      {kWhiteList, "spam@example.org", true},
      {kWhiteList, "someone@else.org", true},
      {3, "spam@example.org", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HoldsBack(c.type, entries, SenderAddress(c.sender)), c.held)
        << c.type << " " << c.sender;
  }
}

TEST(GatewayRulesTest, SenderAddressIsTheAddressOfTheFromText) {
  EXPECT_EQ(SenderAddress("\"Carol\" <Carol@Example.org>"), "carol@example.org");
  EXPECT_EQ(SenderAddress(" carol@example.org "), "carol@example.org");
  EXPECT_EQ(SenderAddress("\"a <b@c.d>\" <real@example.org>"), "real@example.org");
  EXPECT_EQ(SenderAddress(""), "");
}

TEST(GatewayRulesTest, TheSslFlagAndPortChooseHowTheConnectionIsSecured) {
  struct Case {
    int protocol;
    int port;
    bool ssl;
    TlsMode mode;
  } cases[] = {
      {kImap, 993, true, TlsMode::kImplicit},
      {kImap, 143, true, TlsMode::kRequireStartTls},
      {kImap, 143, false, TlsMode::kOptionalStartTls},
      {kPop3, 995, true, TlsMode::kImplicit},
      {kPop3, 110, true, TlsMode::kRequireStartTls},
      {kPop3, 110, false, TlsMode::kOptionalStartTls},
      {kPop3, 143, true, TlsMode::kImplicit},
  };
  for (const Case& c : cases) {
    MailboxAccount account;
    account.protocol = c.protocol;
    account.receivePort = c.port;
    account.receiveSsl = c.ssl;
    EXPECT_EQ(TlsModeOf(account), c.mode) << c.protocol << " " << c.port << " " << c.ssl;
  }
}

TEST(GatewayRulesTest, ImapQuotingAndResponseCodes) {
  std::string quoted;
  ASSERT_TRUE(ImapQuoted("pa\"ss\\word", quoted));
  EXPECT_EQ(quoted, "\"pa\\\"ss\\\\word\"");
  EXPECT_FALSE(ImapQuoted("two\r\nlines", quoted));
  EXPECT_EQ(ImapCodeNumber("* OK [UIDVALIDITY 1798917867] UIDs valid", "UIDVALIDITY"), 1798917867);
  EXPECT_EQ(ImapCodeNumber("* ok [uidnext 42] Predicted", "UIDNEXT"), 42);
  EXPECT_EQ(ImapCodeNumber("* OK [UIDNEXT x]", "UIDNEXT"), -1);
  EXPECT_EQ(ImapCodeNumber("* OK [UIDNEXT 99999999999999999999]", "UIDNEXT"), -1);
  EXPECT_EQ(ImapCodeNumber("* 3 EXISTS", "UIDNEXT"), -1);
}

}  // namespace
}  // namespace orv::service::test
