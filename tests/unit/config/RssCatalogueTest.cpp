/*
 * Checks the tree of feeds and categories that RssCatalogue keeps as nested rss elements. Tests
 * load a small document, call one operation and then compare either the printed text or the
 * elements below Root. Feeds are addressed by their identity attribute and marked through
 * subscribed, and a user's own feeds go below the category with identity 1. Refused operations are
 * checked by printing before and after, which would reveal a partial change.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/RssCatalogue.h"

namespace orv {
namespace {

// Two categories with three feeds each, below the root.
constexpr char kTwoCategories[] =
    "<rss>"
    "<rss identity=\"1\" name=\"自定义\" type=\"1\" subscribed=\"0\">"
    "<rss identity=\"11\" subscribed=\"1\"/><rss identity=\"12\"/><rss identity=\"13\"/>"
    "</rss>"
    "<rss identity=\"2\" name=\"新闻\" type=\"1\" extra=\"kept\">"
    "<rss identity=\"21\" subscribed=\"1\"/><rss identity=\"22\"/><rss identity=\"23\"/>"
    "</rss>"
    "</rss>";

// Counts in the given element, its later siblings and everything below them. A null element ends
// the recursion with 0, so an empty level needs no check. Elements without the attribute match no
// value.
int CountSubscribed(const tinyxml2::XMLElement* element, const char* value) {
  int count = 0;
  for (; element != nullptr; element = element->NextSiblingElement()) {
    const char* mark = element->Attribute("subscribed");
    count += (mark != nullptr && std::string(mark) == value) +
             CountSubscribed(element->FirstChildElement(), value);
  }
  return count;
}

class RssCatalogueTest : public ::testing::Test {
 protected:
  void Load(const char* text) { ASSERT_TRUE(catalogue_.Parse(text)); }
  RssCatalogue catalogue_;
};

TEST_F(RssCatalogueTest, ClearingMarksSetsEveryElementIncludingTheRoot) {
  Load(kTwoCategories);
  ASSERT_EQ(catalogue_.ClearMarks(), S_OK);
  // One root, two categories and six feeds make 9, so elements that had no subscribed attribute
  // have gained one.
  EXPECT_EQ(CountSubscribed(catalogue_.Root(), "0"), 9);
  EXPECT_EQ(CountSubscribed(catalogue_.Root(), "1"), 0);
  // Attributes the client does not know are kept.
  EXPECT_NE(catalogue_.Print().find("extra=\"kept\""), std::string::npos);
}

TEST_F(RssCatalogueTest, MarkingFindsTheFirstOccurrenceInDocumentOrder) {
  // "x" occurs as a grandchild of the first category and again later; the
  // depth-first order reaches the grandchild first.
  Load(
      "<rss><rss identity=\"a\"><rss identity=\"b\"><rss identity=\"x\" n=\"first\"/></rss></rss>"
      "<rss identity=\"x\" n=\"second\"/></rss>");
  ASSERT_TRUE(catalogue_.MarkFeed("x"));
  // The new attribute is printed after n, so this text can match only if the first x was marked.
  EXPECT_NE(catalogue_.Print().find("n=\"first\" subscribed=\"1\""), std::string::npos);
  EXPECT_EQ(CountSubscribed(catalogue_.Root(), "1"), 1);
}

TEST_F(RssCatalogueTest, MarkingAnUnknownIdentityOrTheRootChangesNothing) {
  Load("<rss identity=\"top\"><rss identity=\"1\"/></rss>");
  const std::string before = catalogue_.Print();
  EXPECT_FALSE(catalogue_.MarkFeed("nope"));
  // The identity exists in the document, but only on the root itself.
  EXPECT_FALSE(catalogue_.MarkFeed("top"));  // the root is not searched
  EXPECT_EQ(catalogue_.Print(), before);
}

TEST_F(RssCatalogueTest, AnOwnFeedBecomesTheLastChildOfTheCustomCategory) {
  Load(
      "<rss><rss identity=\"5\"/><rss identity=\"1\" name=\"自定义\">"
      "<rss identity=\"101\"/><rss identity=\"102\"/></rss></rss>");
  ASSERT_TRUE(catalogue_.AddOwnFeed("103", "我的博客"));
  // The custom category is deliberately the second child, so it has to be found by identity and
  // not by position.
  const tinyxml2::XMLElement* custom = catalogue_.Root()->FirstChildElement()->NextSiblingElement();
  const tinyxml2::XMLElement* third =
      custom->FirstChildElement()->NextSiblingElement()->NextSiblingElement();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->NextSiblingElement(), nullptr);
  // parentid repeats the identity of the category, and the new feed is marked as subscribed at
  // once.
  EXPECT_NE(catalogue_.Print().find(
                "<rss identity=\"103\" name=\"我的博客\" parentid=\"1\" subscribed=\"1\"/>"),
            std::string::npos);
}

TEST_F(RssCatalogueTest, AnOwnFeedNeedsTheCustomCategoryUnderAnRssRoot) {
  EXPECT_FALSE(catalogue_.AddOwnFeed("7", "x"));  // empty catalogue
  EXPECT_TRUE(catalogue_.Empty());
  // The root is right here, but no category has identity 1.
  Load("<rss><rss identity=\"2\"/></rss>");
  EXPECT_FALSE(catalogue_.AddOwnFeed("7", "x"));
  // The reverse case: a category with identity 1 is there, but the root is not named rss.
  Load("<response><rss identity=\"1\"/></response>");
  const std::string before = catalogue_.Print();
  EXPECT_FALSE(catalogue_.AddOwnFeed("7", "x"));
  EXPECT_EQ(catalogue_.Print(), before);
}

TEST_F(RssCatalogueTest, ReplacingTheRootCopiesTheTreeFromAnotherDocument) {
  RssCatalogue empty;
  {
    tinyxml2::XMLDocument response;
    ASSERT_EQ(response.Parse("<rss><rss identity=\"9\" name=\"体育\"/></rss>"),
              tinyxml2::XML_SUCCESS);
    ASSERT_EQ(empty.ReplaceRoot(*response.RootElement()), S_OK);
  }  // the source document is gone; the copy must not depend on it
  // Print indents by four spaces and ends with a line break, unlike the compact text that was
  // parsed.
  EXPECT_EQ(empty.Print(), "<rss>\n    <rss identity=\"9\" name=\"体育\"/>\n</rss>\n");

  // Replaces a filled catalogue this time. Equal output shows that nothing of the former two
  // categories remains.
  Load(kTwoCategories);
  ASSERT_EQ(catalogue_.ReplaceRoot(*empty.Root()), S_OK);
  EXPECT_EQ(catalogue_.Print(), empty.Print());
}

TEST_F(RssCatalogueTest, DefaultCatalogueHoldsTheCustomCategoryOnly) {
  // Loads other content first, so the default has to displace it and not merely fill an empty
  // catalogue.
  Load(kTwoCategories);
  ASSERT_EQ(catalogue_.ReplaceRootWithDefault(), S_OK);
  EXPECT_EQ(catalogue_.Print(),
            "<rss>\n    <rss identity=\"1\" name=\"自定义\" subscribed=\"0\"/>\n</rss>\n");
  // The default tree already meets the conditions for an own feed: an rss root with category 1.
  EXPECT_TRUE(catalogue_.AddOwnFeed("40", "f"));
}

TEST_F(RssCatalogueTest, ParsingRefusesTextWithoutARootAndLeavesTheCatalogueEmpty) {
  for (const char* text : {"", "not xml", "<!-- only a comment -->", "<rss><rss>"}) {
    // Loads a good document before each bad text, so the emptiness below comes from the failed
    // Parse and not from the starting state.
    Load(kTwoCategories);
    EXPECT_FALSE(catalogue_.Parse(text)) << text;
    EXPECT_TRUE(catalogue_.Empty()) << text;
    EXPECT_EQ(catalogue_.Print(), "");
  }
}

}  // namespace
}  // namespace orv
