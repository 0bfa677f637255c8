/*
 * Checks the limits a document has to meet before it is parsed, at two levels. A table of short
 * texts goes straight to WithinDocumentBudget under a tiny budget, while two larger documents go
 * through readContainer under the budget that it applies itself. A refusal has to be visible: as a
 * fault text in the first case, and as E_WRONG_RESPONSE, an empty document and a log line in the
 * second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/transport/TransportTestSupport.h"
#include "transport/Container.h"
#include "transport/DocumentBudget.h"

namespace orv {
namespace {

// Allows 200 characters, 6 elements, and 3 each for nesting and attributes. The cases below are
// built around these numbers, so a change here moves their limits.
constexpr DocumentBudget kSmall{200, 6, 3, 3};

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

struct BudgetCase {
  std::string name;
  std::string text;
  bool within;
};

class DocumentBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(DocumentBudgetTest, MeasuresWhatTheParserWillBuild) {
  std::string fault;
  EXPECT_EQ(WithinDocumentBudget(GetParam().text, kSmall, fault), GetParam().within)
      << GetParam().text;
  // A refusal must give its reason, and an accepted text must leave fault empty.
  EXPECT_EQ(fault.empty(), GetParam().within) << fault;
}

// AtTheLimits has six elements, a to f, with three attributes on a; TooManyElements adds a
// seventh. SelfClosingDoesNotNest keeps a, b and c open, which is the full depth, and passes
// because its d closes itself; TooDeep opens d as a fourth level. The cut-short cases show that
// malformed text is no fault in itself, but that attributes count even when their tag never ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentBudgetTest,
    ::testing::Values(
        BudgetCase{"AtTheLimits", "<a x='1' y=\"2\" z='3'><b><c/></b><d/><e/><f/></a>", true},
        BudgetCase{"TooManyAttributes", "<a w='0' x='1' y='2' z='3'/>", false},
        BudgetCase{"TooManyElements", "<a><b/><c/><d/><e/><f/><g/></a>", false},
        BudgetCase{"TooDeep", "<a><b><c><d></d></c></b></a>", false},
        BudgetCase{"SelfClosingDoesNotNest", "<a><b><c><d/></c></b></a>", true},
        BudgetCase{"DeepButClosedAgain", "<m><a><b/></a><a><b/></a></m>", true},
        BudgetCase{"TooLarge", "<a>" + std::string(200, 'x') + "</a>", false},
        BudgetCase{"QuotedMarkupDoesNotCount", "<a x='<b><c><d>' y=\"=>=>=\"/>", true},
        BudgetCase{"CommentsCDataAndDeclarationsDoNotCount",
                   "<?xml version='1.0'?><!DOCTYPE a><a><!-- <b x=1 y=2 z=3 w=4> -->"
                   "<![CDATA[<c><d><e><f><g>]]></a>",
                   true},
        BudgetCase{"TextWithoutMarkup", "plain text", true},
        BudgetCase{"CutShortInsideATag", "<a x='1' y='2", true},
        BudgetCase{"CutShortAfterTooMany", "<a w='0' x='1' y='2' z='3", false}),
    [](const auto& info) { return info.param.name; });

// A small document whose parse would take seconds: one element with 60000
// attributes (about 650 KB). The reader refuses it as unreadable at once.
TEST(ContainerDocumentBudgetTest, ADocumentBeyondTheBudgetIsAWrongResponse) {
  test::TempDir dir;
  test::LogScope log(dir.path());
  std::string text = "<mxml><response errorcode=\"0\"><e";
  for (int i = 0; i < 60000; ++i) text += " a" + std::to_string(i) + "=\"\"";
  text += "/></response></mxml>";
  test::Bytes bytes;
  bytes.raw("SM").u32(0).u32(1).u32(0).part(1, 0, text);
  Response response;
  auto body = test::BufferOf(bytes.str());
  EXPECT_EQ(readContainer(*body, response), E_FAIL);
  EXPECT_EQ(response.result, E_WRONG_RESPONSE);
  // With no root element, nothing was built from the refused text.
  EXPECT_EQ(response.document.FirstChildElement(), nullptr);
  EXPECT_NE(test::LogOf(dir.path()).find("more attributes than its budget"), std::string::npos);
}

TEST(ContainerDocumentBudgetTest, ADocumentWithinTheBudgetIsRead) {
  std::string text = "<mxml><response errorcode=\"404\">";
  text += Repeat("<m a=\"1\" b=\"2\" c=\"3\"/>", 1000);
  text += "</response></mxml>";
  test::Bytes bytes;
  bytes.raw("SM").u32(0).u32(1).u32(0).part(1, 0, text);
  Response response;
  auto body = test::BufferOf(bytes.str());
  EXPECT_EQ(readContainer(*body, response), S_OK);
  // The result comes from the errorcode attribute, so 404 beside S_OK means that the container
  // itself was read.
  EXPECT_EQ(response.result, 404);
}

}  // namespace
}  // namespace orv
