// The RSS catalogue and the news flash against the service, driven by the
// client's operations.
#include <gtest/gtest.h>

#include "FamilyFixture.h"
#include "base/XmlElements.h"
#include "config/RssCatalogue.h"
#include "events/Events.h"
#include "service/base/ServiceCodes.h"

namespace orv::service::test {
namespace {

// Checks the RSS catalogue and the news flash by running the client's events and comparing its
// state with the service's store. SetUp fills the catalogue with two categories, one holding two
// feeds and the other one. Tests change subscriptions through events, fetch the catalogue again
// and read the marks from the client's tree with Marked(). The fetch matters: it shows what the
// service stored, not what the client assumed.
class SubscriptionFamilyTest : public FamilyFixture {
 protected:
  // The base SetUp comes first because the store must be open. Categories are added before their
  // feeds, since a feed needs its category's id as parent.
  void SetUp() override {
    FamilyFixture::SetUp();
    news_ = AddToCatalogue("新闻", 0, true);
    sport_ = AddToCatalogue("体育", 0, true);
    first_ = AddToCatalogue("头条", news_, false);
    second_ = AddToCatalogue("国际", news_, false);
    football_ = AddToCatalogue("足球", sport_, false);
  }

  // The store writes the new id into item, which is how the caller gets it. A category has no
  // address, and feeds under one parent share the same one.
  std::int64_t AddToCatalogue(const std::string& name, std::int64_t parent, bool category) {
    RssItem item;
    item.name = name;
    item.parent = parent;
    item.category = category;
    if (!category) item.address = "http://feeds.example/" + std::to_string(parent);
    EXPECT_EQ(store().rss().AddToCatalogue(item), S_OK);
    return item.id;
  }

  Result FetchCatalogue() {
    EventFetchRss event;
    return Run(event);
  }

  // Returns the printed text, so the caller can search or parse it without holding the client's
  // lock.
  std::string Catalogue() { return client_.Lock()->catalogue->Print(); }

  // The ids the client's catalogue marks subscribed, in document order.
  std::vector<std::string> Marked() {
    std::vector<std::string> marked;
    // Held in a variable for the whole walk, because the elements belong to the client's catalogue
    // and must not change meanwhile.
    auto locked = client_.Lock();
    CollectMarked(locked->catalogue->Root(), marked);
    return marked;
  }

  // Visits an element before its children and at any depth, which gives the document order that
  // the expected lists rely on.
  static void CollectMarked(const tinyxml2::XMLElement* parent, std::vector<std::string>& out) {
    for (auto* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (AttributeText(child, "subscribed") == "1")
        out.push_back(AttributeText(child, "identity"));
      CollectMarked(child, out);
    }
  }

  static std::string Id(std::int64_t id) { return std::to_string(id); }

  std::int64_t news_ = 0, sport_ = 0, first_ = 0, second_ = 0, football_ = 0;
};

TEST_F(SubscriptionFamilyTest, TheCatalogueArrivesAsATreeUnderTheCustomCategory) {
  ASSERT_EQ(FetchCatalogue(), S_OK);
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse(Catalogue().c_str()), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* root = document.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Name(), "rss");
  // The custom category comes first although SetUp never added it; the catalogue's own categories
  // follow as its siblings.
  const tinyxml2::XMLElement* custom = root->FirstChildElement("rss");
  ASSERT_NE(custom, nullptr);
  EXPECT_STREQ(custom->Attribute("identity"), "1");
  EXPECT_STREQ(custom->Attribute("name"), "自定义");
  EXPECT_STREQ(custom->Attribute("type"), "1");
  const tinyxml2::XMLElement* news = custom->NextSiblingElement("rss");
  ASSERT_NE(news, nullptr);
  EXPECT_STREQ(news->Attribute("name"), "新闻");
  const tinyxml2::XMLElement* feed = news->FirstChildElement("rss");
  ASSERT_NE(feed, nullptr);
  EXPECT_STREQ(feed->Attribute("name"), "头条");
  EXPECT_STREQ(feed->Attribute("type"), "0");
  EXPECT_EQ(AttributeText(feed, "parentid"), Id(news_));
  EXPECT_STREQ(feed->Attribute("subscribed"), "0");
  // The second category's first feed. Comparing with a std::string compares the characters, where
  // two plain pointers would compare addresses.
  EXPECT_EQ(news->NextSiblingElement("rss")->FirstChildElement("rss")->Attribute("name"),
            std::string("足球"));
}

TEST_F(SubscriptionFamilyTest, SubscriptionsAreTheFeedsTheClientSends) {
  // Five ids of which two count: news_ is a category, "77" is unknown and "x" is no number. The
  // others are dropped without failing the update.
  EventUpdateRss subscribe({Id(first_), Id(football_), Id(news_), "77", "x"});
  ASSERT_EQ(Run(subscribe), S_OK) << "categories and unknown ids are left out";
  EXPECT_EQ(Pending(), (std::vector<std::string>{"RSS"}));
  ASSERT_EQ(FetchCatalogue(), S_OK);
  EXPECT_EQ(Marked(), (std::vector<std::string>{Id(first_), Id(football_)}));
  // An update is the full new list, so an empty one removes each subscription.
  EventUpdateRss none({});
  ASSERT_EQ(Run(none), S_OK);
  ASSERT_EQ(FetchCatalogue(), S_OK);
  EXPECT_TRUE(Marked().empty());
}

TEST_F(SubscriptionFamilyTest, OwnFeedsCountAgainstTheLimitAndStayTheOwners) {
  ASSERT_EQ(store().rss().SetLimit(kUser, 2), S_OK);
  ASSERT_EQ(FetchCatalogue(), S_OK);
  EventCreateRss own("我的", "http://blog.example/rss", 0);
  ASSERT_EQ(Run(own), S_OK);
  EXPECT_NE(Catalogue().find("name=\"我的\" parentid=\"1\" subscribed=\"1\""), std::string::npos)
      << Catalogue();
  EventUpdateRss two({Id(first_), Id(second_)});
  ASSERT_EQ(Run(two), S_OK) << "the update replaces the own feed's subscription too";
  EventUpdateRss three({Id(first_), Id(second_), Id(football_)});
  EXPECT_EQ(Run(three), E_RSS_LIMIT);
  EventCreateRss another("再一个", "http://other.example/rss", 0);
  EXPECT_EQ(Run(another), E_RSS_LIMIT);
  EventCreateRss notWeb("坏的", "ftp://x.example/rss", 0);
  EXPECT_EQ(Run(notWeb), kErrorBadRequest);

  ASSERT_EQ(FetchCatalogue(), S_OK);
  EXPECT_EQ(Marked(), (std::vector<std::string>{Id(first_), Id(second_)}));
  EXPECT_NE(Catalogue().find("我的"), std::string::npos);
  std::vector<RssItem> bobs;
  ASSERT_EQ(store().rss().Items("bobby_01", bobs), S_OK);
  for (const RssItem& item : bobs) EXPECT_NE(item.name, "我的") << "another user's own feed";
}

TEST_F(SubscriptionFamilyTest, TheNewsFlashGoesBothWays) {
  NewsFlashSubscription chosen = client_.Lock()->newsFlash;
  chosen.weatherCity = "571";
  chosen.newsSubscribed = false;
  EventUpdateNewsFlash update(chosen);
  ASSERT_EQ(Run(update), S_OK);
  NewsFlashChoice stored;
  ASSERT_EQ(store().newsFlash().Get(kUser, stored), S_OK);
  EXPECT_EQ(stored.city, "571");
  // Weather was not edited, so the upload must carry the client's existing choice along with the
  // changed city.
  EXPECT_TRUE(stored.weather);
  EXPECT_FALSE(stored.news);
  EXPECT_EQ(Pending(), (std::vector<std::string>{"NEWSFLASH"}));

  // Written straight to the store, so the client can learn of it only through the fetch.
  stored.weather = false;
  stored.city = "852";
  ASSERT_EQ(store().newsFlash().Put(kUser, stored), S_OK);
  EventFetchNewsFlash fetch;
  ASSERT_EQ(Run(fetch), S_OK);
  const NewsFlashSubscription held = client_.Lock()->newsFlash;
  EXPECT_EQ(held.weatherCity, "852");
  EXPECT_FALSE(held.weatherSubscribed);
  EXPECT_FALSE(held.newsSubscribed);

  NewsFlashSubscription bad = held;
  // A city needs digits; "01a" is refused, and the client must go on holding the fetched "852".
  bad.weatherCity = "01a";
  EventUpdateNewsFlash refused(bad);
  EXPECT_EQ(Run(refused), kErrorBadRequest);
  EXPECT_EQ(client_.Lock()->newsFlash.weatherCity, "852");
}

}  // namespace
}  // namespace orv::service::test
