// The verification ticket: its form and why two tickets of one second differ.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "device/Ticket.h"
#include "tests/support/ClockScope.h"

namespace orv {
namespace {

TEST(TicketTest, DateTimeThenTheGeneratorsNumber) {
  test::ClockScope clock;
  // The third field is the day of the week and the fourth the day of the month, so this is 1
  // October, 03:04:05.
  clock->SetUtc(FileTimeFromSystemTime({2008, 10, 3, 1, 3, 4, 5, 0}));
  const std::string ticket = MakeTicket();
  EXPECT_EQ(ticket.substr(0, 14), "20081001030405");
  // Fourteen digits of date and time, then a number of three or four digits.
  EXPECT_TRUE(ticket.size() == 17 || ticket.size() == 18) << ticket;
  EXPECT_EQ(ticket.find_first_not_of("0123456789"), std::string::npos) << ticket;
}

TEST(TicketTest, TheNumberHasAtLeastThreeDigits) {
  const SystemTime utc{2026, 1, 5, 2, 3, 4, 5, 0};
  const struct {
    int number;
    // Short numbers are padded to three digits, 42 giving 042, while 1234 keeps all four.
    const char* ticket;
  } cases[] = {{0, "20260102030405000"},
               {42, "20260102030405042"},
               {1234, "202601020304051234"},
               {9999, "202601020304059999"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTicket(utc, c.number), c.ticket) << c.number;
}

TEST(TicketTest, TicketsOfOneSecondDifferAndTheCounterWrapsAfterTenThousand) {
  // With the manual clock standing still, the tickets can differ only in their number.
  test::ClockScope clock;
  std::vector<std::string> tickets;
  // The bound is inclusive: 10001 tickets put index 10000 one full turn of the counter after index
  // 0.
  for (int i = 0; i <= 10000; ++i) tickets.push_back(MakeTicket());
  EXPECT_NE(tickets[0], tickets[1]);
  EXPECT_NE(tickets[1], tickets[2]);
  // The counter runs through 1..10000 and starts again, and so do the numbers.
  EXPECT_EQ(tickets[10000], tickets[0]);
  // Numbers may repeat within a turn, so only a lower bound on the distinct tickets is checked.
  EXPECT_GT(std::set<std::string>(tickets.begin(), tickets.end()).size(), 5000u);
}

}  // namespace
}  // namespace orv
