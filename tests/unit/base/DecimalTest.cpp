/*
 * Checks two ways of reading decimal text. ParseDecimal takes the leading digits, gives 0 when
 * there are none and clamps to the range of the type, while ParseWholeDecimal refuses text that
 * does not fit as a whole.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "base/Decimal.h"

namespace orv {
namespace {

TEST(DecimalTest, NumbersAreReadFromTheirLeadingDigits) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},
      {"  -7x", -7},
      {"+3", 3},
      {"abc", 0},
      {"", 0},
      {"12abc34", 12},
      {"-", 0},
      {"2147483647", INT_MAX},
      {"99999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999", INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(DecimalTest, WholeNumbersMustFillTheText) {
  const struct {
    const char* text;
    bool read;
    std::int32_t value;
  } cases[] = {
      {"42", true, 42},
      {" \t-7\r\n", true, -7},
      {"+3", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"12abc", false, 0},
      {"1 2", false, 0},
      {"\v5", false, 0},
      {"2147483647", true, INT_MAX},
      {"2147483648", false, 0},
      {"-2147483648", true, INT_MIN},
  };
  // The value starts at 0, so a 0 in a refused row means that the call did not write to it.
  for (const auto& c : cases) {
    std::int32_t value = 0;
    EXPECT_EQ(ParseWholeDecimal(c.text, value), c.read) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  }
}

TEST(DecimalTest, AFailedWholeReadLeavesTheValueAlone) {
  // The unsigned type sets the range here: -1 and 4294967296 lie just outside it, 4294967295 is
  // its top. 9 would be lost if a refused read stored something.
  std::uint32_t value = 9;
  EXPECT_FALSE(ParseWholeDecimal("-1", value));
  EXPECT_FALSE(ParseWholeDecimal("4294967296", value));
  EXPECT_EQ(value, 9u);
  EXPECT_TRUE(ParseWholeDecimal("4294967295", value));
  EXPECT_EQ(value, 4294967295u);
}

}  // namespace
}  // namespace orv
