/*
 * Parses small XML texts and checks what the reading helpers return for present, absent and
 * malformed values. ResponsePayload picks the element that the child and attribute readers then
 * work on, and those readers accept a null element, so a reply without a payload reads as empty.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "protocol/ResponseReading.h"

namespace orv {
namespace {

class ResponseReadingDocument : public ::testing::Test {
 protected:
  // Parsing again frees the elements of the previous parse, so a pointer from an earlier call is
  // dead after the next one.
  const tinyxml2::XMLElement* Payload(const char* xml) {
    EXPECT_EQ(document_.Parse(xml), tinyxml2::XML_SUCCESS);
    return ResponsePayload(document_);
  }
  tinyxml2::XMLDocument document_;
};

TEST_F(ResponseReadingDocument, PayloadIsTheFirstResponseUnderTheRoot) {
  const tinyxml2::XMLElement* payload = Payload(
      "<mxml><other/><response errorcode=\"0\"><a>first</a></response>"
      "<response><a>second</a></response></mxml>");
  EXPECT_EQ(ChildText(payload, "a"), "first");
  EXPECT_EQ(Payload("<mxml><other/></mxml>"), nullptr);
}

TEST_F(ResponseReadingDocument, AbsentValuesReadAsEmptyOrZero) {
  const tinyxml2::XMLElement* item =
      Payload(
          "<mxml><response><item n=\"12\" on=\"2\" off=\"0\" s=\"x\"/><e></e></response></mxml>")
          ->FirstChildElement("item");
  EXPECT_EQ(AttributeNumber(item, "n"), 12);
  // A flag is not limited to 1: the value 2 reads as true.
  EXPECT_TRUE(AttributeFlag(item, "on"));
  EXPECT_FALSE(AttributeFlag(item, "off"));
  EXPECT_EQ(AttributeText(item, "s"), "x");
  EXPECT_EQ(AttributeText(item, "missing"), "");
  EXPECT_EQ(AttributeNumber(item, "missing"), 0);
  EXPECT_EQ(ChildText(ResponsePayload(document_), "e"), "");
  EXPECT_EQ(ChildText(ResponsePayload(document_), "missing"), "");
  EXPECT_EQ(ChildText(nullptr, "any"), "");
  EXPECT_EQ(AttributeText(nullptr, "any"), "");
}

TEST_F(ResponseReadingDocument, OptionalValuesKeepTheirTargetWhenAbsent) {
  const tinyxml2::XMLElement* item =
      Payload("<mxml><response><item n=\"x5\" s=\"\"/></response></mxml>")
          ->FirstChildElement("item");
  std::int32_t number = 9;
  std::string text = "old";
  EXPECT_FALSE(ReadOptionalNumber(item, "missing", number));
  EXPECT_FALSE(ReadOptionalText(item, "missing", text));
  EXPECT_EQ(number, 9);
  EXPECT_EQ(text, "old");
  // Presence decides, not validity: "x5" has no leading digits, so the call returns true and
  // replaces 9 with 0, and the empty s replaces "old".
  EXPECT_TRUE(ReadOptionalNumber(item, "n", number));
  EXPECT_TRUE(ReadOptionalText(item, "s", text));
  EXPECT_EQ(number, 0);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace orv
