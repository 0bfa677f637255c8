// The RSS procedures: the catalogue's rows, subscribe and update lists,
// the own feed's checks, and the result messages.
#include <gtest/gtest.h>

#include "app/RssEditing.h"
#include "events/Events.h"

namespace orv {
namespace {

// Categories 1 and 2 lie at the top. Category 2 holds the category 21, with the feeds 211 and 212,
// and the feed 22. Categories carry type="1", feeds carry no type. Subscribed are 101 and 211; 212
// has no subscribed attribute and 22 has "0", so both ways of not being subscribed occur.
constexpr char kCatalogue[] =
    "<rss>"
    "<rss identity=\"1\" name=\"自定义\" type=\"1\"><rss identity=\"101\" name=\"mine\" "
    "parentid=\"1\" subscribed=\"1\"/></rss>"
    "<rss identity=\"2\" name=\"新闻\" type=\"1\">"
    "<rss identity=\"21\" name=\"国内\" parentid=\"2\" type=\"1\">"
    "<rss identity=\"211\" name=\"a\" parentid=\"21\" subscribed=\"1\"/>"
    "<rss identity=\"212\" name=\"b\" parentid=\"21\"/></rss>"
    "<rss identity=\"22\" name=\"c\" parentid=\"2\" subscribed=\"0\"/></rss>"
    "</rss>";

std::vector<std::string> Identities(const std::vector<RssRow>& rows) {
  std::vector<std::string> identities;
  for (const RssRow& row : rows) identities.push_back(row.identity);
  return identities;
}

// The returned reference points into the event that the step owns, so the step must outlive its
// use; a temporary step is good only within the same expression. With a missing or different event
// the failure is recorded and the static empty list returned, so the caller still has something
// valid to compare.
const std::vector<std::string>& Sent(const RssStep& step) {
  static const std::vector<std::string> none;
  const auto* event = dynamic_cast<const EventUpdateRss*>(step.event.get());
  EXPECT_NE(event, nullptr);
  return event != nullptr ? event->subscribed : none;
}

class RssEditingTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test works on a catalogue
  // that was not parsed.
  void SetUp() override { ASSERT_TRUE(catalogue_.Parse(kCatalogue)); }
  RssCatalogue catalogue_;
};

TEST_F(RssEditingTest, RowsAreTheChildrenOfTheCategoryInDocumentOrder) {
  // The empty identity stands for the top of the tree.
  const auto top = RssChildren(catalogue_, "");
  EXPECT_EQ(Identities(top), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(top[1].category);
  // Only direct children count: 21 and 22 make 2, while 211 and 212 belong to 21.
  EXPECT_EQ(top[1].children, 2);
  EXPECT_EQ(top[1].name, "新闻");
  const auto news = RssChildren(catalogue_, "21");
  EXPECT_EQ(Identities(news), (std::vector<std::string>{"211", "212"}));
  EXPECT_TRUE(news[0].subscribed);
  EXPECT_FALSE(news[1].subscribed);
  EXPECT_FALSE(news[0].category);
  EXPECT_EQ(news[0].parentId, "21");
  EXPECT_TRUE(RssChildren(catalogue_, "99").empty());
}

TEST_F(RssEditingTest, OpeningAndGoingBackFollowTheTree) {
  EXPECT_TRUE(RssOpens(catalogue_, "21"));
  EXPECT_FALSE(RssOpens(catalogue_, "211"));
  // Only a category can be opened: neither a feed nor the empty identity of the top is one.
  EXPECT_FALSE(RssOpens(catalogue_, ""));
  EXPECT_EQ(RssParent(catalogue_, "21"), "2");
  EXPECT_EQ(RssParent(catalogue_, "2"), "");
  // An unknown identity gives the same empty parent as a top category, so the result alone does
  // not tell the two apart.
  EXPECT_EQ(RssParent(catalogue_, "99"), "");
}

TEST_F(RssEditingTest, SubscribedFeedsComeChildrenFirst) {
  // Marks a category itself, to show where it lands in the order: 2 comes after its descendant
  // 211, and 101 leads because category 1 stands first in the document. Category 1 is not
  // subscribed and is left out.
  ASSERT_TRUE(catalogue_.MarkFeed("2"));
  EXPECT_EQ(Identities(SubscribedRss(catalogue_)), (std::vector<std::string>{"101", "211", "2"}));
  RssCatalogue empty;
  EXPECT_TRUE(SubscribedRss(empty).empty());
}

TEST_F(RssEditingTest, SubscribingAddsOnlyNewFeedsToThoseSubscribed) {
  // 211 is subscribed already, so the selection holds nothing new. That counts like an empty
  // selection: a message and no event.
  const RssStep nothing = SubscribeRss(catalogue_, {"211"}, 3);
  EXPECT_EQ(nothing.message, RssMessage::kNoSelection);
  EXPECT_EQ(nothing.event, nullptr);
  EXPECT_EQ(SubscribeRss(catalogue_, {}, 3).message, RssMessage::kNoSelection);
  // The event carries the complete list, not just the additions: first the stored 101 and 211,
  // then the new 212 and 22. 211 is both stored and selected but is sent once.
  const RssStep step = SubscribeRss(catalogue_, {"211", "212", "22"}, 3);
  EXPECT_EQ(Sent(step), (std::vector<std::string>{"101", "211", "212", "22"}));
  EXPECT_EQ(dynamic_cast<const EventUpdateRss&>(*step.event).window, WindowHandle(3));
}

TEST_F(RssEditingTest, UpdatingSendsExactlyWhatIsTickedEvenNothing) {
  // Unlike SubscribeRss, an empty list still yields an event here, since unticking everything is a
  // valid update. Sent would record a failure if there were none.
  EXPECT_TRUE(Sent(UpdateRss({}, 1)).empty());
  EXPECT_EQ(Sent(UpdateRss({"211"}, 1)), (std::vector<std::string>{"211"}));
}

TEST(RssOwnFeedTest, NameAndAddressAreChecked) {
  const struct {
    const char* name;
    const char* address;
    RssMessage message;
  } cases[] = {
      {"", "http://x.cn/feed", RssMessage::kNameWrong},
      {" \t ", "http://x.cn/feed", RssMessage::kNameWrong},
      {"feed", "", RssMessage::kAddressWrong},
      {"feed", "http://", RssMessage::kNone},
      {"feed", "HTTP://X.CN/FEED", RssMessage::kNone},
      {"feed", "https://x.cn/feed", RssMessage::kAddressWrong},
      {"feed", "ftp://x.cn/feed", RssMessage::kAddressWrong},
      {"feed", "x.cn/feed", RssMessage::kAddressWrong},
  };
  for (const auto& c : cases) {
    const RssStep step = CreateOwnFeed(c.name, c.address, 1);
    EXPECT_EQ(step.message, c.message) << c.name << " " << c.address;
    // An event exists exactly when there is no message, so a caller can go by either of the two.
    EXPECT_EQ(step.event == nullptr, c.message != RssMessage::kNone) << c.address;
  }
}

TEST(RssOwnFeedTest, TheNameIsCutAtACharacterAndALongAddressRefused) {
  // The first Chinese character would end at byte 41, beyond what is kept. It is dropped whole and
  // not split, which leaves the 38 letters.
  const std::string name = std::string(38, 'a') + "新闻";  // 38 + 3 + 3 bytes
  const RssStep step = CreateOwnFeed(name, "http://x.cn/", 5);
  const auto* event = dynamic_cast<const EventCreateRss*>(step.event.get());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->name, std::string(38, 'a'));
  EXPECT_EQ(event->address, "http://x.cn/");
  // The prefix takes 7 bytes, so this address is exactly kOwnFeedAddressBytes long and still
  // accepted. One more byte is refused: unlike a name, an address is not shortened.
  const std::string longest = "http://" + std::string(kOwnFeedAddressBytes - 7, 'x');
  EXPECT_NE(CreateOwnFeed("feed", longest, 5).event, nullptr);
  EXPECT_EQ(CreateOwnFeed("feed", longest + "y", 5).message, RssMessage::kAddressWrong);
}

TEST(RssResultTest, EachResultHasItsMessage) {
  EXPECT_EQ(RssResultMessage(RssOperation::kSubscribe, S_OK), RssMessage::kSubscribed);
  // The limit has its own message when updating or adding an own feed; for a download the same
  // code is just a failure.
  EXPECT_EQ(RssResultMessage(RssOperation::kUpdate, E_RSS_LIMIT), RssMessage::kOverLimit);
  EXPECT_EQ(RssResultMessage(RssOperation::kAddOwnFeed, E_FAIL), RssMessage::kSubscribeFailed);
  EXPECT_EQ(RssResultMessage(RssOperation::kAddOwnFeed, E_RSS_LIMIT), RssMessage::kOverLimit);
  EXPECT_EQ(RssResultMessage(RssOperation::kDownload, S_OK), RssMessage::kDownloaded);
  EXPECT_EQ(RssResultMessage(RssOperation::kDownload, E_RSS_LIMIT), RssMessage::kDownloadFailed);
}

}  // namespace
}  // namespace orv
