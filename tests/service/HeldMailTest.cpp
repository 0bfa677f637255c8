// Sender filters on delivered mail: `deliver` holds back what the user's
// filter type and list say, announces nothing for it, and `filter held`
// lists it for the operator.
#include <gtest/gtest.h>

#include "CommandRunner.h"
#include "service/store/Store.h"
#include "tests/support/TempDir.h"

namespace orv::service {
namespace {

// Checks that the `deliver` command sorts incoming mail by the user's sender filters. SetUp gives
// alice_01 one entry added without a type and one of type white; the test then changes
// `filtertype` between deliveries, so the same two entries give different results. After each step
// Delivered() opens the store itself and returns what got through, and the command's own output
// shows what was held.
class HeldMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run_({"user", "add", "alice_01", "--password", "secret"}), kExitOk);
    ASSERT_EQ(run_({"filter", "add", "alice_01", "spam@example.org"}), kExitOk);
    ASSERT_EQ(run_({"filter", "add", "alice_01", "friend@example.com", "--type", "white"}),
              kExitOk);
  }

  int Deliver(const std::string& from, const std::string& subject) {
    return run_({"deliver", "alice_01"},
                "From: " + from + "\r\nSubject: " + subject +
                    "\r\nDate: Sat, 2 Jan 2027 10:00:00 +0000\r\n\r\nText\r\n");
  }

  // Returns the subjects of the listed mails in listing order. The store is opened afresh for each
  // call and closed on return, between the commands that work on the same directory.
  std::vector<std::string> Delivered() {
    std::unique_ptr<Store> store;
    std::string error;
    EXPECT_EQ(Store::Open(dir_.path() + "data", 1000, store, error), S_OK) << error;
    std::vector<ListedMail> listed;
    EXPECT_EQ(store->mails().Listed("alice_01", listed), S_OK);
    std::vector<std::string> subjects;
    for (const ListedMail& each : listed) {
      Mail mail;
      EXPECT_EQ(store->mails().Head("alice_01", each.identity, mail), S_OK);
      subjects.push_back(mail.subject);
    }
    std::vector<std::string> keywords;
    EXPECT_EQ(store->notices().TakePending("alice_01", keywords), S_OK);
    // TakePending also removes the notices, so announced_ counts just those since the previous
    // call.
    announced_ = std::count(keywords.begin(), keywords.end(), "MESSAGE");
    return subjects;
  }

  orv::test::TempDir dir_;
  test::CommandRunner run_{dir_.path() + "data"};
  long announced_ = 0;
};

TEST_F(HeldMailTest, TheFilterTypeChoosesWhichListHoldsDeliveredMailBack) {
  ASSERT_EQ(Deliver("Spam <Spam@Example.org>", "unfiltered"), kExitOk);
  EXPECT_EQ(Delivered(), std::vector<std::string>{"unfiltered"});

  // The entry is in lower case and the sender is not, so a hit here also shows that case is
  // ignored.
  ASSERT_EQ(run_({"config", "set", "alice_01", "filtertype=1"}), kExitOk) << run_.Err();
  ASSERT_EQ(Deliver("Spam <Spam@Example.org>", "black"), kExitOk);
  EXPECT_EQ(run_.Out(), "mail held back by the sender filters of alice_01 (held 1)\n");
  ASSERT_EQ(Deliver("carol@example.net", "passes"), kExitOk);
  EXPECT_EQ(Delivered(), (std::vector<std::string>{"unfiltered", "passes"}));
  EXPECT_EQ(announced_, 1);  // for the mail that passed, none for the held one

  // Type 2 turns the test round: carol, on no list, is held, and friend, on the white list,
  // passes.
  ASSERT_EQ(run_({"config", "set", "alice_01", "filtertype=2"}), kExitOk);
  ASSERT_EQ(Deliver("carol@example.net", "white"), kExitOk);
  ASSERT_EQ(Deliver("friend@example.com", "friend"), kExitOk);
  EXPECT_EQ(Delivered(), (std::vector<std::string>{"unfiltered", "passes", "friend"}));

  ASSERT_EQ(run_({"filter", "held", "alice_01"}), kExitOk);
  EXPECT_EQ(run_.Out(),
            "1 Sat, 2 Jan 2027 10:00:00 +0000 spam@example.org black (delivered)\n"
            "2 Sat, 2 Jan 2027 10:00:00 +0000 carol@example.net white (delivered)\n");
  ASSERT_EQ(run_({"user", "add", "bobby_01", "--password", "secret"}), kExitOk);
  ASSERT_EQ(run_({"filter", "held", "bobby_01"}), kExitOk);
  EXPECT_EQ(run_.Out(), "no mail of bobby_01 is held back\n");
  EXPECT_EQ(run_({"filter", "held", "alice_01", "extra"}), kExitUsage);
}

}  // namespace
}  // namespace orv::service
