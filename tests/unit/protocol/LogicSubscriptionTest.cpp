// The RSS and news-flash operations' handling of answers and failures.
#include <gtest/gtest.h>

#include <string>

#include "config/RssCatalogue.h"
#include "config/SettingsFiles.h"
#include "protocol/SubscriptionLogics.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

// Feeds 11 and 51 start subscribed and 52 does not. Category 5 has no subscribed attribute but an
// extra one, so tests can tell an added mark from a changed one.
constexpr char kTwoCategories[] =
    "<rss><rss identity=\"1\" name=\"自定义\" type=\"1\" subscribed=\"0\">"
    "<rss identity=\"11\" name=\"mine\" parentid=\"1\" subscribed=\"1\"/></rss>"
    "<rss identity=\"5\" name=\"新闻\" type=\"1\" extra=\"kept\">"
    "<rss identity=\"51\" name=\"a\" parentid=\"5\" subscribed=\"1\"/>"
    "<rss identity=\"52\" name=\"b\" parentid=\"5\" subscribed=\"0\"/></rss></rss>";

class LogicSubscriptionTest : public test::LogicTest {
 protected:
  // Hands a ready answer straight to a fresh operation, so neither BuildRequest nor a connection
  // takes part. The default empty response suits cases where the result code alone decides the
  // outcome.
  template <class Logic, class Event>
  Result Handle(Event& event, Result code, const std::string& xml = "<mxml><response/></mxml>") {
    Logic logic(event, Context());
    return logic.HandleResponse(*MakeResponse(code, xml.c_str()));
  }

  // The assertion needs a void function and leaves only this helper when it fails; the calling
  // test goes on with the catalogue it had.
  void Hold(const char* catalogue) { ASSERT_TRUE(settings_.Lock()->catalogue->Parse(catalogue)); }

  // Parsing the printed catalogue again and printing it compactly keeps the printer's whitespace
  // out of the comparisons. The settings stay locked until the helper returns.
  std::string Catalogue() {
    auto locked = settings_.Lock();
    tinyxml2::XMLDocument document;
    document.Parse(locked->catalogue->Print().c_str());
    return test::Compact(document);
  }
};

// The answer takes the place of the held catalogue and is not merged into it: category 5 and feed
// 11 are gone afterwards, while category 8 arrives with its icon and its feed.
TEST_F(LogicSubscriptionTest, DownloadReplacesTheCatalogueWithTheAnswer) {
  Hold(kTwoCategories);
  EventFetchRss event(screen_.handle());
  EXPECT_EQ(Handle<LogicFetchRss>(
                event, S_OK,
                "<mxml><response errorcode=\"0\"><rss identity=\"1\" name=\"自定义\" type=\"1\"/>"
                "<rss identity=\"8\" name=\"体育\" type=\"1\" icon=\"x\"><rss identity=\"81\" "
                "name=\"足球\" parentid=\"8\" subscribed=\"1\"/></rss></response></mxml>"),
            S_OK);
  // The children of the response element end up below an rss root, which also keeps the response's
  // errorcode attribute.
  const std::string expected =
      "<rss errorcode=\"0\"><rss identity=\"1\" name=\"自定义\" type=\"1\"/>"
      "<rss identity=\"8\" name=\"体育\" type=\"1\" icon=\"x\"><rss identity=\"81\" "
      "name=\"足球\" parentid=\"8\" subscribed=\"1\"/></rss></rss>";
  EXPECT_EQ(Catalogue(), expected);
  // The saved file is parsed before it is compared, so only its content has to match the catalogue
  // in memory and not its layout.
  tinyxml2::XMLDocument saved;
  ASSERT_EQ(saved.Parse(FileText(kCatalogueFile).c_str()), tinyxml2::XML_SUCCESS);
  EXPECT_EQ(test::Compact(saved), expected);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"下载RSS成功"}));
}

// An answer without a response element still counts as success. The held categories give way to a
// catalogue with just category 1, unsubscribed, and that is saved too.
TEST_F(LogicSubscriptionTest, DownloadWithoutResponseGivesTheDefaultCatalogue) {
  Hold(kTwoCategories);
  EventFetchRss event;
  EXPECT_EQ(Handle<LogicFetchRss>(event, S_OK, "<mxml/>"), S_OK);
  EXPECT_EQ(Catalogue(), "<rss><rss identity=\"1\" name=\"自定义\" subscribed=\"0\"/></rss>");
  EXPECT_TRUE(FileExists(kCatalogueFile));
}

// A failure code must leave both copies alone. The directory is new for each test, so a catalogue
// file could only come from this operation.
TEST_F(LogicSubscriptionTest, DownloadFailureKeepsTheCatalogue) {
  Hold(kTwoCategories);
  const std::string before = Catalogue();
  EventFetchRss event(screen_.handle());
  EXPECT_EQ(Handle<LogicFetchRss>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  EXPECT_EQ(Catalogue(), before);
  EXPECT_FALSE(FileExists(kCatalogueFile));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"下载RSS失败500"}));
}

// The answer carries nothing but the new identity. Name, parentid and the subscribed mark have to
// be filled in by the operation, the name coming from the event.
TEST_F(LogicSubscriptionTest, OwnFeedJoinsTheCustomCategorySubscribed) {
  Hold(kTwoCategories);
  EventCreateRss event("博客", "http://x.cn/rss", screen_.handle());
  EXPECT_EQ(Handle<LogicCreateRss>(event, S_OK,
                                   "<mxml><response><identity value=\"12\"/></response></mxml>"),
            S_OK);
  // The closing tag at the end of the searched text pins the position: feed 12 must follow feed 11
  // as the last child of category 1.
  EXPECT_NE(Catalogue().find("<rss identity=\"11\" name=\"mine\" parentid=\"1\" subscribed=\"1\"/>"
                             "<rss identity=\"12\" name=\"博客\" parentid=\"1\" subscribed=\"1\"/>"
                             "</rss>"),
            std::string::npos)
      << Catalogue();
  EXPECT_TRUE(FileExists(kCatalogueFile));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"创建RSS成功"}));
}

TEST_F(LogicSubscriptionTest, OwnFeedWithoutCustomCategoryAddsNothingButSaves) {
  // There is no category with identity 1 here, so the new feed has no parent to join.
  Hold("<rss><rss identity=\"5\" type=\"1\"/></rss>");
  const std::string before = Catalogue();
  EventCreateRss event("博客", "http://x.cn/rss", screen_.handle());
  EXPECT_EQ(Handle<LogicCreateRss>(event, S_OK,
                                   "<mxml><response><identity value=\"12\"/></response></mxml>"),
            S_OK);
  EXPECT_EQ(Catalogue(), before);
  // The file is written even though the catalogue did not change, and the screen is still told of
  // success.
  EXPECT_TRUE(FileExists(kCatalogueFile));
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{0}));
}

// E_RSS_LIMIT is 424, which reaches the caller, the screen and the log, while the catalogue stays
// as it was.
TEST_F(LogicSubscriptionTest, OwnFeedOverTheLimitChangesNothing) {
  Hold(kTwoCategories);
  const std::string before = Catalogue();
  EventCreateRss event("博客", "http://x.cn/rss", screen_.handle());
  EXPECT_EQ(Handle<LogicCreateRss>(event, E_RSS_LIMIT), E_RSS_LIMIT);
  EXPECT_EQ(Catalogue(), before);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{424}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"创建RSS失败424"}));
}

// The list replaces all marks. With 52 and 99 listed, 52 goes from 0 to 1, 11 and 51 go from 1 to
// 0, and the unknown 99 is ignored. An empty list clears every feed.
TEST_F(LogicSubscriptionTest, UpdateMarksExactlyTheListedFeeds) {
  const struct {
    std::vector<std::string> subscribed;
    std::vector<const char*> marked;
  } cases[] = {
      {{"52", "99"}, {"52"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    // Parsing the catalogue afresh keeps the marks set by one case out of the next.
    Hold(kTwoCategories);
    EventUpdateRss event(c.subscribed, screen_.handle());
    EXPECT_EQ(Handle<LogicUpdateRss>(event, S_OK), S_OK);
    const std::string catalogue = Catalogue();
    // The categories 1 and 5 are checked too: both must read 0, so category 5 gains an attribute
    // it did not have.
    for (const char* identity : {"1", "11", "5", "51", "52"}) {
      const bool marked = std::find_if(c.marked.begin(), c.marked.end(), [&](const char* m) {
                            return std::string(m) == identity;
                          }) != c.marked.end();
      // The closing quote belongs to the search text; without it, looking for 5 could also match
      // 51 or 52.
      const std::string attribute = std::string("identity=\"") + identity + "\"";
      const std::size_t at = catalogue.find(attribute);
      ASSERT_NE(at, std::string::npos);
      // The search stops at the end of this element's tag, so a mark on a child or a neighbour
      // cannot satisfy the check.
      const std::size_t end = catalogue.find('>', at);
      EXPECT_NE(
          catalogue.substr(at, end - at).find(marked ? "subscribed=\"1\"" : "subscribed=\"0\""),
          std::string::npos)
          << identity << " in " << catalogue;
    }
  }
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"提交RSS成功", "提交RSS成功"}));
}

// Nothing is marked ahead of the server's consent: after a refusal feed 52 is still unsubscribed
// and no file has been written.
TEST_F(LogicSubscriptionTest, RefusedUpdateKeepsEveryMark) {
  Hold(kTwoCategories);
  const std::string before = Catalogue();
  EventUpdateRss event({"52"}, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateRss>(event, E_RSS_LIMIT), E_RSS_LIMIT);
  EXPECT_EQ(Catalogue(), before);
  EXPECT_FALSE(FileExists(kCatalogueFile));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"提交RSS失败424"}));
}

// Entry 2 sets the news mark, and entry 1 sets the weather mark with its subidentity as the city.
// Values whose entry is absent stay as they were.
TEST_F(LogicSubscriptionTest, NewsFlashDownloadTakesWhatEachEntryCarries) {
  {
    // The block releases the lock before the operation runs on the same settings.
    auto locked = settings_.Lock();
    locked->newsFlash.weatherCity = "021";
    locked->newsFlash.spare = "kept";
  }
  EventFetchNewsFlash onlyNews(screen_.handle());
  EXPECT_EQ(
      Handle<LogicFetchNewsFlash>(onlyNews, S_OK,
                                  "<mxml><response><newsflash identity=\"2\" subscribed=\"0\"/>"
                                  "<newsflash identity=\"3\" subscribed=\"0\"/></response></mxml>"),
      S_OK);
  NewsFlashSubscription stored = settings_.Lock()->newsFlash;
  // Entry 3 is unsubscribed in the answer as well, yet the weather mark stays set, so that entry
  // must not be taken for the weather.
  EXPECT_FALSE(stored.newsSubscribed);
  EXPECT_TRUE(stored.weatherSubscribed);
  EXPECT_EQ(stored.weatherCity, "021");
  EXPECT_EQ(stored.spare, "kept");

  EventFetchNewsFlash weather;
  EXPECT_EQ(Handle<LogicFetchNewsFlash>(
                weather, S_OK,
                "<mxml><response><newsflash identity=\"1\" subidentity=\"571\" subscribed=\"0\"/>"
                "</response></mxml>"),
            S_OK);
  stored = settings_.Lock()->newsFlash;
  EXPECT_EQ(stored.weatherCity, "571");
  EXPECT_FALSE(stored.weatherSubscribed);
  // The second answer has no entry 2, so the news mark still holds the value from the first.
  EXPECT_FALSE(stored.newsSubscribed);
  // Loading into a separate record shows that the new city reached the configuration file and not
  // just the settings in memory.
  SettingsData saved;
  ASSERT_TRUE(LoadConfig(dir_.path(), saved));
  EXPECT_EQ(saved.newsFlash.weatherCity, "571");
  EXPECT_EQ(LogEntries(),
            (std::vector<std::string>{"下载墨隼快报配置成功", "下载墨隼快报配置成功"}));
}

// The same event is answered twice, first with a failure and then with success, so the second half
// shows that the failure was the only thing holding the change back.
TEST_F(LogicSubscriptionTest, NewsFlashUpdateStoresOnlyOnSuccess) {
  NewsFlashSubscription changed;
  changed.weatherCity = "852";
  changed.newsSubscribed = false;
  EventUpdateNewsFlash event(changed, screen_.handle());
  EXPECT_EQ(Handle<LogicUpdateNewsFlash>(event, E_ACCOUNT_STATE), E_ACCOUNT_STATE);
  // 010 is the city a new settings record starts with.
  EXPECT_EQ(settings_.Lock()->newsFlash.weatherCity, "010");
  EXPECT_FALSE(FileExists(kConfigFile));
  EXPECT_EQ(Handle<LogicUpdateNewsFlash>(event, S_OK), S_OK);
  EXPECT_EQ(settings_.Lock()->newsFlash.weatherCity, "852");
  EXPECT_FALSE(settings_.Lock()->newsFlash.newsSubscribed);
  EXPECT_EQ(ScreenResults(), (std::vector<MessageParam>{500, 0}));
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{"更改配置信息失败500", "更改配置信息成功"}));
}

}  // namespace
}  // namespace orv
