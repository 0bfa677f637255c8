#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sms/LoggingSmsTransport.h"
#include "sms/ModemManagerSmsTransport.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/sms/FakeModemManager.h"
#include "tests/unit/sms/PrivateBus.h"

namespace orv {
namespace {

struct Handed {
  std::string text;
  std::string number;
};

// Writes to a list owned by the fixture, since the transport under test takes ownership of this
// object and the test could not ask it afterwards.
class RecordingTransport final : public ISmsTransport {
 public:
  explicit RecordingTransport(std::vector<Handed>& log) : log_(log) {}
  Result SendServiceSms(const std::string& text, const std::string& number) override {
    log_.push_back({text, number});
    return S_OK;
  }

 private:
  std::vector<Handed>& log_;
};

class ModemManagerSmsTransportTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a bus.
  void SetUp() override { ASSERT_FALSE(bus_.address().empty()) << "dbus-daemon did not start"; }

  ModemManagerSmsTransport Transport(const std::string& address) {
    return ModemManagerSmsTransport(ModemManagerOptions{address, 5000, 5000},
                                    std::make_unique<RecordingTransport>(fallback_));
  }

  std::string Log() {
    std::string content;
    std::ifstream in(dir_.File("log.txt"));
    // With a NUL as delimiter the whole text is read, line breaks included. A missing log file
    // gives an empty string.
    std::getline(in, content, '\0');
    return content;
  }

  // The order counts: the log scope is built from the directory's path.
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  test::PrivateBus bus_;
  std::vector<Handed> fallback_;
};

// The fake also lists a modem without messaging, which the transport has to pass over.
TEST_F(ModemManagerSmsTransportTest, MessagingModemSendsTheTicketAndKeepsNoCopy) {
  test::FakeModemManager modems(bus_.address(), /*messagingModem=*/true);
  ASSERT_TRUE(modems.ready());
  auto transport = Transport(bus_.address());

  EXPECT_EQ(transport.SendServiceSms("20260101120000042", "10658000"), S_OK);

  const auto sent = modems.Messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].number, "10658000");
  EXPECT_EQ(sent[0].text, "20260101120000042");
  EXPECT_TRUE(sent[0].sent);
  EXPECT_TRUE(sent[0].deleted);
  EXPECT_TRUE(fallback_.empty());
  EXPECT_EQ(Log().find("20260101120000042"), std::string::npos);
}

// A send that the modem refuses still returns S_OK and does not reach the fallback. The message
// must be deleted from the modem all the same.
TEST_F(ModemManagerSmsTransportTest, FailedSendIsStillHandedOverAndDeleted) {
  test::FakeModemManager modems(bus_.address(), /*messagingModem=*/true, /*failSend=*/true);
  ASSERT_TRUE(modems.ready());
  auto transport = Transport(bus_.address());

  EXPECT_EQ(transport.SendServiceSms("20260101120000042", "10658000"), S_OK);

  const auto sent = modems.Messages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].sent);
  EXPECT_TRUE(sent[0].deleted);
  EXPECT_TRUE(fallback_.empty());
}

TEST_F(ModemManagerSmsTransportTest, WithoutAMessagingModemTheFallbackGetsTheSms) {
  test::FakeModemManager modems(bus_.address(), /*messagingModem=*/false);
  ASSERT_TRUE(modems.ready());
  auto transport = Transport(bus_.address());

  EXPECT_EQ(transport.SendServiceSms("20260101120000042", "10658000"), S_OK);

  ASSERT_EQ(fallback_.size(), 1u);
  EXPECT_EQ(fallback_[0].text, "20260101120000042");
  EXPECT_EQ(fallback_[0].number, "10658000");
}

TEST_F(ModemManagerSmsTransportTest, WithoutModemManagerOrBusTheFallbackGetsTheSms) {
  // The first address has a running bus on which nobody owns the ModemManager name, the second has
  // no bus at all.
  for (const std::string& address : {bus_.address(), bus_.DeadAddress()}) {
    // Clearing makes the expected count 1 for each address rather than a running total.
    fallback_.clear();
    auto transport = Transport(address);
    EXPECT_EQ(transport.SendServiceSms("20260101120000042", "10658000"), S_OK) << address;
    EXPECT_EQ(fallback_.size(), 1u) << address;
  }
}

// Nothing could send: the caller learns it and stops. The ticket is a
// one-time secret: the log names the number only.
TEST_F(ModemManagerSmsTransportTest, LoggingTransportFailsAndLogsTheNumberButNotTheTicket) {
  LoggingSmsTransport transport;
  EXPECT_EQ(transport.SendServiceSms("20260101120000042", "10658000"), E_FAIL);
  EXPECT_NE(Log().find("10658000"), std::string::npos);
  EXPECT_EQ(Log().find("20260101120000042"), std::string::npos);
}

}  // namespace
}  // namespace orv
