#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "platform/ResultCodes.h"

namespace orv {
namespace {

// Takes the plain code, as message parameters and the system's calls do.
std::int32_t AsCode(std::int32_t code) { return code; }

const char* Describe(Result result) {
  switch (result) {
    case S_OK:
      return "ok";
    case E_FAIL:
      return "fail";
    case E_SOCKET_CONN:
      return "connect";
    default:
      return "other";
  }
}

TEST(ResultTest, HoldsTheCodeItWasMadeFrom) {
  constexpr Result failed = E_FAIL;
  static_assert(static_cast<std::int32_t>(failed) == static_cast<std::int32_t>(0x80004005u));
  EXPECT_EQ(AsCode(E_FAIL), static_cast<std::int32_t>(0x80004005u));
  EXPECT_EQ(AsCode(Result(405)), 405);
  EXPECT_EQ(AsCode(ToResult(0xFAC03208u)), static_cast<std::int32_t>(0xFAC03208u));
  EXPECT_EQ(sizeof(Result), sizeof(std::int32_t));
  EXPECT_TRUE(std::is_trivially_copyable_v<Result>);
}

TEST(ResultTest, ADefaultResultIsSuccess) {
  const Result result;
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(AsCode(result), 0);
}

TEST(ResultTest, ComparesAsItsCode) {
  EXPECT_EQ(Result(E_WRONG_PASSWORD), 405);
  EXPECT_NE(Result(E_WRONG_PASSWORD), E_UNKNOWN_USER);
  EXPECT_TRUE(E_FAIL < S_OK);  // the failure codes have the top bit set
  EXPECT_TRUE(ENGINE_BUSY > S_OK);
  Result result = S_OK;
  result = E_SOCKET_SEND;
  EXPECT_EQ(result, E_SOCKET_SEND);
}

TEST(ResultTest, SelectsItsCaseInASwitch) {
  EXPECT_STREQ(Describe(S_OK), "ok");
  EXPECT_STREQ(Describe(E_FAIL), "fail");
  EXPECT_STREQ(Describe(E_SOCKET_CONN), "connect");
  EXPECT_STREQ(Describe(E_RECV_TIMEOUT), "other");
}

TEST(ResultTest, TravelsThroughAWideMessageParameterAndBack) {
  const auto param = static_cast<std::intptr_t>(E_SOCKET_RECV);
  EXPECT_EQ(Result(static_cast<std::int32_t>(param)), E_SOCKET_RECV);
  EXPECT_LT(param, 0);  // the sign of the code is kept
}

}  // namespace
}  // namespace orv
