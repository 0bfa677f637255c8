// The request documents of the subscription family, printed compactly,
// against the exact texts the service receives.
#include <gtest/gtest.h>

#include <string>

#include "events/Events.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

using SubscriptionDocumentsTest = test::LogicTest;

TEST_F(SubscriptionDocumentsTest, FetchesCarryOnlyTheirType) {
  EventFetchRss rss;
  // The type values differ in case, "rss" here and "NewsFlash" below, and the exact comparison
  // holds both spellings fixed.
  EXPECT_EQ(BuildCompact(rss),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"rss\"/></request>"
            "</mxml>");
  EventFetchNewsFlash newsFlash;
  EXPECT_EQ(BuildCompact(newsFlash),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"NewsFlash\"/>"
            "</request></mxml>");
}

TEST_F(SubscriptionDocumentsTest, OwnFeedSendsNameThenAddress) {
  // The & in the address must be escaped in the attribute, while the Chinese name goes out as
  // plain UTF-8.
  EventCreateRss event("我的博客", "http://example.org/feed?a=1&b=2");
  EXPECT_EQ(BuildCompact(event),
            "<mxml version=\"2.0\"><request operation=\"Create\"><type value=\"rss\">"
            "<rss name=\"我的博客\" address=\"http://example.org/feed?a=1&amp;b=2\"/></type>"
            "</request></mxml>");
}

TEST_F(SubscriptionDocumentsTest, SubscriptionUpdateListsEveryFeedInOrder) {
  // The numbers are unsorted on purpose: 31, 7, 1002 must leave in the order given, neither sorted
  // as text nor by value.
  EventUpdateRss event({"31", "7", "1002"});
  EXPECT_EQ(BuildCompact(event),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"rss\">"
            "<rss identity=\"31\"/><rss identity=\"7\"/><rss identity=\"1002\"/></type>"
            "</request></mxml>");
  // An empty list is still a valid update: the type element is sent without children.
  EventUpdateRss none({});
  EXPECT_EQ(BuildCompact(none),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"rss\"/>"
            "</request></mxml>");
}

TEST_F(SubscriptionDocumentsTest, NewsFlashUpdateSendsWeatherThenNews) {
  // Weather goes out as identity 1 with the city as subidentity, news as identity 2 without one.
  // The city is sent even though weather is not subscribed, and the two flags differ so that a
  // mix-up would show.
  NewsFlashSubscription newsFlash;
  newsFlash.weatherCity = "021";
  newsFlash.weatherSubscribed = false;
  newsFlash.newsSubscribed = true;
  EventUpdateNewsFlash event(newsFlash);
  EXPECT_EQ(BuildCompact(event),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"NewsFlash\">"
            "<newsflash identity=\"1\" subidentity=\"021\" subscribed=\"0\"/>"
            "<newsflash identity=\"2\" subscribed=\"1\"/></type></request></mxml>");
}

}  // namespace
}  // namespace orv
