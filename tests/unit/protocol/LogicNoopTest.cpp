#include <gtest/gtest.h>

#include <string>

#include "events/Events.h"
#include "protocol/SessionLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

struct PostedKind {
  std::int32_t category;
  std::int32_t operation;
  std::int32_t priority;
  bool operator==(const PostedKind&) const = default;
};

class LogicNoopTest : public test::LogicTest {
 protected:
  Result Handle(Result code, const std::string& xml) {
    LogicNoop logic(event_, Context());
    return logic.HandleResponse(*MakeResponse(code, xml.c_str()));
  }

  // Reduces the posted events to comparable triples in posting order. On the way it checks that an
  // event able to report to a screen carries window 0, because no screen is waiting for these
  // downloads.
  std::vector<PostedKind> Posted() {
    std::vector<PostedKind> kinds;
    for (const auto& event : reporter_.posted) {
      kinds.push_back({event->category, event->operation, event->priority});
      const auto* reportable = dynamic_cast<const IReportableEvent*>(event.get());
      if (reportable != nullptr) {
        EXPECT_EQ(reportable->GetWindow(), 0u);
      }
    }
    return kinds;
  }

  EventNoop event_;
};

TEST_F(LogicNoopTest, EachKeywordReportsToTheEngineAndPostsItsEvent) {
  EXPECT_EQ(Handle(S_OK,
                   "<mxml><response><a>message</a><b>Filter</b><keyword>PIM</keyword></response>"
                   "</mxml>"),
            S_OK);
  EXPECT_EQ(Posted(), (std::vector<PostedKind>{{kCatMail, kOpList, kPriorityPushedList},
                                               {kCatFilter, kOpFetch, kPriorityNormal}}));
  EXPECT_TRUE(dynamic_cast<EventListEmail*>(reporter_.posted.at(0).get()) != nullptr);
  EXPECT_TRUE(dynamic_cast<EventFetchFilter*>(reporter_.posted.at(1).get()) != nullptr);
  // Three results for three elements although PIM posted nothing: an unknown keyword does not turn
  // the answer into a failure.
  EXPECT_EQ(reporter_.results, (std::vector<Result>{S_OK, S_OK, S_OK}));
}

TEST_F(LogicNoopTest, KeywordsMapToTheirDownloads) {
  const struct {
    const char* keyword;
    PostedKind kind;
  } cases[] = {
      {"MESSAGE", {kCatMail, kOpList, kPriorityPushedList}},
      {"account", {kCatAccount, kOpFetch, kPriorityNormal}},
      {"Configuration", {kCatSyncConfig, kOpFetch, kPriorityNormal}},
      {"FILTER", {kCatFilter, kOpFetch, kPriorityNormal}},
      {"AccountStatus", {kCatAccountStatus, kOpFetch, kPriorityNormal}},
      {"newsflash", {kCatNewsFlash, kOpFetch, kPriorityNormal}},
  };
  for (const auto& c : cases) {
    reporter_.posted.clear();
    EXPECT_EQ(
        Handle(S_OK, std::string("<mxml><response><k>") + c.keyword + "</k></response></mxml>"),
        S_OK);
    EXPECT_EQ(Posted(), (std::vector<PostedKind>{c.kind})) << c.keyword;
  }
}

TEST_F(LogicNoopTest, UnknownAndOverlongKeywordsPostNothingButStillReport) {
  const std::string overlong(40, 'M');
  for (const std::string& keyword : {overlong, std::string("RSS"), std::string("MESSAGES"),
                                     std::string(""), std::string(" MESSAGE")}) {
    reporter_.results.clear();
    EXPECT_EQ(Handle(S_OK, "<mxml><response><k>" + keyword + "</k></response></mxml>"), S_OK);
    EXPECT_TRUE(reporter_.posted.empty()) << keyword;
    EXPECT_EQ(reporter_.results, (std::vector<Result>{S_OK})) << keyword;
  }
}

TEST_F(LogicNoopTest, AnswerWithoutKeywordsStillCountsAsSuccessOnce) {
  for (const char* xml :
       {"<mxml><response/></mxml>", "<mxml/>", "<mxml><response>text only</response></mxml>"}) {
    reporter_.results.clear();
    EXPECT_EQ(Handle(S_OK, xml), S_OK);
    EXPECT_EQ(reporter_.results, (std::vector<Result>{S_OK})) << xml;
  }
  EXPECT_TRUE(reporter_.posted.empty());
}

TEST_F(LogicNoopTest, FailureGoesToTheEngineOnly) {
  EXPECT_EQ(
      Handle(E_ACCOUNT_STATE, "<mxml><response errorcode=\"500\"><k>MESSAGE</k></response></mxml>"),
      E_ACCOUNT_STATE);
  EXPECT_EQ(reporter_.results, (std::vector<Result>{E_ACCOUNT_STATE}));
  EXPECT_TRUE(reporter_.posted.empty());
  EXPECT_TRUE(LogEntries().empty());
}

// Unlike an error answer, which is reported once, a transport failure must leave no result here.
TEST_F(LogicNoopTest, TransportFailureIsLeftToTheEngine) {
  LogicNoop logic(event_, Context());
  logic.OnTransportError(E_SOCKET_CONN);
  EXPECT_TRUE(reporter_.results.empty());
  EXPECT_TRUE(LogEntries().empty());
}

}  // namespace
}  // namespace orv
