/*
 * Checks how request documents are framed: numeric operation and category codes become names, and
 * the envelope writers put those names around a payload. WriteTypedEnvelope returns the type
 * element and WriteEnvelope the element for session values, and the caller then appends children
 * to what it got. A code without a name yields null from the lookups and from the writers.
 */
#include <gtest/gtest.h>

#include <string>

#include "events/IEvent.h"
#include "protocol/Envelope.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

using test::Compact;

TEST(EnvelopeTest, EveryOperationCodeHasItsName) {
  const struct {
    std::int32_t code;
    const char* name;
  } cases[] = {{1, "Login"},  {2, "Register"}, {3, "List"}, {4, "Fetch"},   {5, "Create"},
               {6, "Update"}, {7, "Delete"},   {8, "Noop"}, {9, "Profile"}, {11, "VerifyUser"}};
  for (const auto& c : cases) {
    ASSERT_NE(OperationName(c.code), nullptr) << c.code;
    EXPECT_STREQ(OperationName(c.code), c.name);
  }
  // 10 lies between the named codes 9 and 11 yet has no name, so a range check alone could not
  // replace the lookup.
  for (const std::int32_t unnamed : {0, 10, 12, -1}) EXPECT_EQ(OperationName(unnamed), nullptr);
}

// The type depends on both codes: within kCatMail a list is "Message" while a fetch or a creation
// is "Email".
TEST(EnvelopeTest, EveryFamilyHasItsTypeValue) {
  const struct {
    std::int32_t category;
    std::int32_t operation;
    const char* type;
  } cases[] = {
      {kCatMail, kOpList, "Message"},
      {kCatMail, kOpFetch, "Email"},
      {kCatMail, kOpCreate, "Email"},
      {kCatAccount, kOpDelete, "Account"},
      {kCatFilter, kOpFetch, "Filter"},
      {kCatSyncConfig, kOpUpdate, "Configuration"},
      {kCatPim, kOpFetch, "PIM"},
      {kCatPassword, kOpUpdate, "Password"},
      {kCatMailConfig, kOpFetch, "MailConfig"},
      {kCatAccountStatus, kOpFetch, "AccountStatus"},
      {kCatErrorReport, kOpCreate, "ErrorReport"},
      {kCatRss, kOpFetch, "rss"},
      {kCatMailBox, kOpFetch, "MailBox"},
      {kCatSms, kOpUpdate, "SMS"},
      {kCatNewsFlash, kOpFetch, "NewsFlash"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(TypeName(c.category, c.operation), nullptr) << c.category;
    EXPECT_STREQ(TypeName(c.category, c.operation), c.type);
  }
  // Null covers three cases: a session operation that has no type, a named operation the mail
  // family does not offer, and an unknown category.
  EXPECT_EQ(TypeName(kCatSession, kOpLogin), nullptr);
  EXPECT_EQ(TypeName(kCatMail, kOpDelete), nullptr);
  EXPECT_EQ(TypeName(9, kOpFetch), nullptr);
}

TEST(EnvelopeTest, TypedEnvelopeCarriesTypeAndValuesAsAttributes) {
  Request request;
  tinyxml2::XMLElement* type = WriteTypedEnvelope(request, kCatAccount, kOpDelete);
  ASSERT_NE(type, nullptr);
  AppendElement(type, "identity")->SetAttribute("value", "a<1>\"");
  EXPECT_EQ(request.operation, kOpDelete);
  EXPECT_EQ(Compact(request.document),
            "<mxml version=\"2.0\"><request operation=\"Delete\"><type value=\"Account\">"
            "<identity value=\"a&lt;1&gt;&quot;\"/></type></request></mxml>");
}

TEST(EnvelopeTest, SessionEnvelopeCarriesValuesAsEscapedText) {
  Request request;
  tinyxml2::XMLElement* payload = WriteEnvelope(request, kOpVerifyUser);
  ASSERT_NE(payload, nullptr);
  AppendTextElement(payload, "ticket", "1<2&3");
  // An empty value still gets a text node, so it prints as an open and close pair instead of the
  // self-closed form.
  AppendTextElement(payload, "empty", "");
  EXPECT_EQ(Compact(request.document),
            "<mxml version=\"2.0\"><request operation=\"VerifyUser\">"
            "<ticket>1&lt;2&amp;3</ticket><empty></empty></request></mxml>");
}

// The names are looked up before anything is inserted: after three refused calls the document has
// no child, so a caller seeing null holds no half-written request.
TEST(EnvelopeTest, CodeWithoutNameWritesNothing) {
  Request request;
  EXPECT_EQ(WriteEnvelope(request, 10), nullptr);
  EXPECT_EQ(WriteTypedEnvelope(request, kCatAccount, 10), nullptr);
  EXPECT_EQ(WriteTypedEnvelope(request, 9, kOpFetch), nullptr);
  EXPECT_EQ(request.document.FirstChild(), nullptr);
}

TEST(EnvelopeTest, EnvelopeIsTheOnlyRoot) {
  Request request;
  // A root left in the document beforehand must be gone afterwards, so a reused Request cannot
  // send two roots.
  request.document.InsertEndChild(request.document.NewElement("stale"));
  WriteEnvelope(request, kOpNoop, "Noop");
  EXPECT_EQ(Compact(request.document),
            "<mxml version=\"2.0\"><request operation=\"Noop\"/></mxml>");
}

}  // namespace
}  // namespace orv
