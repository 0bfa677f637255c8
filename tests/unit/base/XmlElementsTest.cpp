/*
 * Checks the helpers that append and read XML text through tinyxml2, with attention to the
 * difference between empty and absent.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/XmlElements.h"

namespace orv {
namespace {

std::string Compact(const tinyxml2::XMLDocument& document) {
  // A null file makes the printer write to memory, and true selects compact output without line
  // breaks or indents.
  tinyxml2::XMLPrinter printer(nullptr, true);
  document.Print(&printer);
  return printer.CStr();
}

TEST(XmlElementsTest, EmptyTextsAreKeptOrOmittedAsAsked) {
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* root = document.NewElement("r");
  document.InsertEndChild(root);
  AppendTextElement(root, "kept", "");
  AppendTextElement(root, "omitted", "", EmptyText::kOmit);
  AppendTextElement(root, "text", "a<b&c", EmptyText::kOmit);
  AppendElement(root, "empty")->SetAttribute("value", "\"1\"");
  // An empty text node still gives an opening and a closing tag, while an element without a child
  // closes itself.
  EXPECT_EQ(Compact(document),
            "<r><kept></kept><omitted/><text>a&lt;b&amp;c</text>"
            "<empty value=\"&quot;1&quot;\"/></r>");
}

TEST(XmlElementsTest, AbsentElementsTextsAndAttributesReadAsEmpty) {
  tinyxml2::XMLDocument document;
  ASSERT_EQ(document.Parse("<r a=\"1\" e=\"\"><c>text</c><d/></r>"), tinyxml2::XML_SUCCESS);
  const tinyxml2::XMLElement* root = document.RootElement();
  EXPECT_EQ(ChildText(root, "c"), "text");
  EXPECT_EQ(ChildText(root, "d"), "");
  EXPECT_EQ(ChildText(root, "missing"), "");
  // A null element reads as empty, so lookups can be chained without checks.
  EXPECT_EQ(ChildText(nullptr, "c"), "");
  EXPECT_EQ(ElementText(nullptr), "");
  EXPECT_EQ(AttributeText(root, "a"), "1");
  EXPECT_EQ(AttributeText(root, "missing"), "");
  EXPECT_EQ(AttributeText(nullptr, "a"), "");
  std::string target = "old";
  // The result tells absent from empty: a missing attribute leaves "old" in place, the empty e
  // overwrites it.
  EXPECT_FALSE(ReadOptionalText(root, "missing", target));
  EXPECT_EQ(target, "old");
  EXPECT_TRUE(ReadOptionalText(root, "e", target));
  EXPECT_EQ(target, "");
}

}  // namespace
}  // namespace orv
