// The `email` element both ways: read from the mail fetches' responses into
// the received-mail records, and written into the send request from the
// mail the reader reads on the in-memory store.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <string>

#include "mailstore/OutgoingMailReader.h"
#include "platform/Clock.h"
#include "protocol/MailElement.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/mailstore/MailTestSupport.h"
#include "tests/unit/protocol/MailResponses.h"

namespace orv {
namespace {

using test::EmailDocument;
using test::MailResponse;

// ---- reading ----

IncomingMail Read(const std::string& xml,
                  const std::vector<std::pair<std::uint16_t, std::string>>& parts = {},
                  ServiceExtensions offered = {}) {
  // Uses EXPECT and not ASSERT because a function that returns a value cannot use ASSERT; on a
  // failed read the caller still gets the mail as far as it was filled. With the default argument
  // no service extension is offered.
  IncomingMail mail;
  EXPECT_EQ(ReadIncomingMail(*MailResponse(xml, parts), offered, mail), S_OK);
  return mail;
}

// Leaves the head element open, so a test appends the body and attachment entries and then the
// closing tag itself. It has no cc attribute, which lets the first test tell an absent header from
// an empty one.
constexpr char kHead[] =
    "<head time=\"Wed, 1 Oct 2008 11:04:05 +0800\" subject=\"会议通知\" "
    "from=\"&quot;张三&quot; &lt;zhang@example.com&gt;\" to=\"li@example.cn, 王五\" "
    "bcc=\"boss@example.com\">";

// The document names an attachment twice: inside the head with its name and length, and after the
// head with the index of the binary part that holds its data. The order value joins the two, so
// order 2 leads to index 2 and the bytes "agend".
TEST(MailElementTest, AMailIsReadWithItsHeadBodyAndAttachments) {
  const IncomingMail mail = Read(
      EmailDocument("identity=\"4711\"",
                    std::string(kHead) +
                        "<body length=\"11\"/><attachment filename=\"议程.txt\" order=\"2\" "
                        "length=\"5\" summary=\"the agenda\"/><attachment filename=\"b.bin\" "
                        "order=\"3\" length=\"70000\" summary=\"\"/></head>"
                        "<body index=\"1\" charset=\"1\"/><attachment order=\"2\" index=\"2\"/>"),
      {{1, "hello world"}, {2, "agend"}});
  EXPECT_TRUE(mail.hasHead);
  EXPECT_EQ(mail.identity, 4711);
  EXPECT_EQ(mail.time, "Wed, 1 Oct 2008 11:04:05 +0800");
  EXPECT_EQ(mail.subject, "会议通知");
  EXPECT_EQ(mail.from, "\"张三\" <zhang@example.com>");
  EXPECT_EQ(mail.to, "li@example.cn, 王五");
  // A missing cc is nullopt, whereas the threading headers further down read as empty strings when
  // they are not taken over.
  EXPECT_EQ(mail.cc, std::nullopt);
  EXPECT_EQ(mail.bcc, "boss@example.com");
  EXPECT_TRUE(mail.bodyAnnounced);
  EXPECT_EQ(mail.bodyLength, 11);
  EXPECT_EQ(mail.body, "hello world");
  EXPECT_TRUE(mail.bodyUtf8);
  ASSERT_EQ(mail.attachments.size(), 2u);
  EXPECT_EQ(mail.attachments[0].fileName, "议程.txt");
  EXPECT_EQ(mail.attachments[0].summary, "the agenda");
  EXPECT_EQ(mail.attachments[0].order, 2);
  EXPECT_EQ(mail.attachments[0].length, 5);
  EXPECT_EQ(mail.attachments[0].data, "agend");
  EXPECT_EQ(mail.attachments[1].order, 3);
  EXPECT_EQ(mail.attachments[1].length, 70000);
  // The head announces b.bin, but no element after the head points to data for it. The entry is
  // kept with its length, and its data stays unset, not empty, so a later fetch can be told from a
  // finished one.
  EXPECT_EQ(mail.attachments[1].data, std::nullopt);
  EXPECT_EQ(mail.attachmentsLeftOut, 0u);
}

// The head of a service that gives the threading headers and types.
constexpr char kThreadedHead[] =
    "<head time=\"Wed, 1 Oct 2008 11:04:05 +0800\" subject=\"Re: plan\" from=\"a@x.org\" "
    "messageid=\"&lt;r2@x.org&gt;\" inreplyto=\"&lt;r1@x.org&gt;\" "
    "references=\"&lt;r0@x.org&gt; &lt;r1@x.org&gt;\" replyto=\"list@x.org\" "
    "listid=\"Plans &lt;plans.x.org&gt;\" listpost=\"&lt;mailto:list@x.org&gt;\">"
    "<attachment filename=\"a.html\" order=\"2\" length=\"1\" type=\"text/html\"/>"
    "<attachment filename=\"b\" order=\"3\" length=\"1\" type=\"text/html&#10;X: y\"/>"
    "</head>";

TEST(MailElementTest, ThreadingHeadersAndTypesAreReadOnlyWhenTheServiceOffersThem) {
  ServiceExtensions offered;
  offered.headers = true;
  const IncomingMail mail = Read(EmailDocument("identity=\"9\"", kThreadedHead), {}, offered);
  EXPECT_EQ(mail.messageId, "<r2@x.org>");
  EXPECT_EQ(mail.inReplyTo, "<r1@x.org>");
  EXPECT_EQ(mail.references, "<r0@x.org> <r1@x.org>");
  EXPECT_EQ(mail.replyTo, "list@x.org");
  EXPECT_EQ(mail.listId, "Plans <plans.x.org>");
  EXPECT_EQ(mail.listPost, "<mailto:list@x.org>");
  ASSERT_EQ(mail.attachments.size(), 2u);
  EXPECT_EQ(mail.attachments[0].contentType, "text/html");
  // The parser turns &#10; into a line feed, so this value would start a second header line "X: y"
  // wherever it was written out. The attachment itself is kept and just its type is dropped.
  EXPECT_EQ(mail.attachments[1].contentType, "");  // not a type a header can carry

  // The same document read without the extension: the attributes are there but are ignored, and
  // the attachments are still listed.
  const IncomingMail plain = Read(EmailDocument("identity=\"9\"", kThreadedHead));
  EXPECT_EQ(plain.messageId, "");
  EXPECT_EQ(plain.inReplyTo, "");
  EXPECT_EQ(plain.references, "");
  EXPECT_EQ(plain.replyTo, "");
  EXPECT_EQ(plain.listId, "");
  EXPECT_EQ(plain.listPost, "");
  ASSERT_EQ(plain.attachments.size(), 2u);
  EXPECT_EQ(plain.attachments[0].contentType, "");
}

// A missing head is no error: Read expects S_OK in both cases, so callers have to look at hasHead.
// The second document does not even have an email element.
TEST(MailElementTest, AnEmailWithoutHeadIsAMailWithoutHead) {
  EXPECT_FALSE(Read(EmailDocument("identity=\"1\"", "")).hasHead);
  EXPECT_FALSE(Read("<mxml version=\"2.0\"><response errorcode=\"0\"/></mxml>").hasHead);
}

TEST(MailElementTest, ABodyWithoutCharsetIsUtf16) {
  // The length has to be given because the literal holds NUL bytes, at which a plain conversion
  // would stop after "H". The last two bytes, 2D 4E, are U+4E2D in little-endian order. The reader
  // hands the six bytes on unconverted and reports the encoding through bodyUtf8.
  const std::string utf16("H\0i\0\x2D\x4E", 6);  // "Hi中"
  const IncomingMail mail =
      Read(EmailDocument("identity=\"1\"",
                         std::string(kHead) + "<body length=\"5\"/></head><body index=\"1\"/>"),
           {{1, utf16}});
  EXPECT_EQ(mail.body, utf16);
  EXPECT_FALSE(mail.bodyUtf8);
}

// Bad numbers have different effects. An identity or body length that does not parse or is
// negative becomes nullopt while the mail is kept, but an attachment with a bad order or length is
// dropped and counted. Here order 0, length -1 and a length beyond 32 bits give the count of 3.
TEST(MailElementTest, NumbersAreCheckedAndNamesAreTextsOnly) {
  const std::string subject(1200, 's');
  const IncomingMail mail = Read(EmailDocument(
      "identity=\"12abc\"", "<head time=\"\" subject=\"" + subject +
                                "\"><body length=\"-5\"/>"
                                "<attachment filename=\"../../.bashrc\" order=\"2\" length=\"3\"/>"
                                "<attachment filename=\"C:\\x\\y.doc\" order=\"3\" length=\"3\"/>"
                                "<attachment filename=\"bad order\" order=\"0\" length=\"3\"/>"
                                "<attachment filename=\"bad length\" order=\"4\" length=\"-1\"/>"
                                "<attachment filename=\"huge\" order=\"5\" length=\"99999999999\"/>"
                                "</head>"));
  EXPECT_EQ(mail.identity, std::nullopt);
  // The subject is cut from 1200 to 998 bytes instead of being refused.
  EXPECT_EQ(mail.subject, std::string(998, 's'));
  EXPECT_TRUE(mail.bodyAnnounced);
  EXPECT_EQ(mail.bodyLength, std::nullopt);
  ASSERT_EQ(mail.attachments.size(), 2u);
  // Names are cut to what follows the last slash or backslash, so "../../.bashrc" and "C:\x\y.doc"
  // cannot lead out of the folder a file is saved in.
  EXPECT_EQ(mail.attachments[0].fileName, ".bashrc");
  EXPECT_EQ(mail.attachments[1].fileName, "y.doc");
  EXPECT_EQ(mail.attachmentsLeftOut, 3u);
}

TEST(MailElementTest, PiecesAreTheFirstBinaryPartAndAnswersWithoutOneAreNotFound) {
  // The same piece is passed to the later calls, so the reader has to set both fields anew on a
  // successful read.
  BodyPiece piece;
  EXPECT_EQ(ReadBodyPiece(*MailResponse(EmailDocument("identity=\"5\"", "")), piece),
            MAPI_E_NOT_FOUND);
  std::string bytes;
  EXPECT_EQ(ReadAttachmentPiece(*MailResponse(EmailDocument("identity=\"5\"", "")), bytes),
            MAPI_E_NOT_FOUND);
  ASSERT_EQ(ReadBodyPiece(
                *MailResponse(EmailDocument("identity=\"5\"", "<body index=\"1\" charset=\"1\"/>"),
                              {{1, "rest"}}),
                piece),
            S_OK);
  EXPECT_EQ(piece.bytes, "rest");
  EXPECT_TRUE(piece.utf8);
  ASSERT_EQ(ReadBodyPiece(
                *MailResponse(EmailDocument("identity=\"5\"", "<body index=\"1\"/>"), {{1, "r\0"}}),
                piece),
            S_OK);
  // The previous call left utf8 true; an answer without a charset must set it back to false, or
  // UTF-16 bytes would be taken for UTF-8.
  EXPECT_FALSE(piece.utf8);
  // No attachment element points to the part here: the first binary part is taken as the piece
  // whatever the document says.
  ASSERT_EQ(
      ReadAttachmentPiece(*MailResponse(EmailDocument("identity=\"5\"", ""), {{1, "0123"}}), bytes),
      S_OK);
  EXPECT_EQ(bytes, "0123");
}

// ---- writing ----

// 2008-10-01 03:04:05 UTC, in a zone eight hours ahead.
constexpr std::int64_t kSendTimeUnixMs = 1'222'830'245'000;
// Minutes to add to local time to get UTC, hence negative east of Greenwich: 03:04:05 UTC is
// 11:04:05 local, which the head writes with +0800.
constexpr int kChinaBias = -480;

// The address alone becomes the head's account attribute, and name and address together become its
// from attribute.
MailAccount Sender() {
  MailAccount account;
  account.identity = "7";
  account.isDefault = true;
  account.displayName = "李雷";
  account.address = "lilei@163.com";
  return account;
}

const std::vector<Recipient> kToBob = {{MAPI_TO, "Bob", "bob@example.org"}};

// Compact mode leaves out line breaks and indentation, so the tests can compare and search whole
// strings. The returned string is a copy, since the printer's buffer ends with the printer.
std::string Compact(const tinyxml2::XMLElement* element) {
  tinyxml2::XMLPrinter printer(nullptr, true);
  element->Accept(&printer);
  return printer.CStr();
}

// The buffer is 16 bytes longer than the stated length, so a stream that holds more than
// part.length shows up as a wrong string instead of being cut to fit. A failed read gives an empty
// string.
std::string PartData(const PartRecord& part) {
  std::string bytes(part.length + 16, '\0');
  const int read = part.data->Read(bytes.data(), static_cast<int>(bytes.size()));
  bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  return bytes;
}

// The mail of the Outbox read by the real reader and written as the send
// operation writes it.
class SendElementTest : public ::testing::Test {
 protected:
  // The clock handed to SetClock is a member, so the destructor has to take it back before clock_
  // is destroyed. The fixed time and zone make the head's time attribute predictable.
  SendElementTest() { SetClock(&clock_); }
  ~SendElementTest() override { SetClock(nullptr); }
  EntryId Written(const std::vector<Recipient>& recipients, const std::string& subject,
                  const std::string& body, const std::vector<test::AttachmentSpec>& files,
                  PropTag role) {
    return test::WrittenMail(*account_.Folder(role), recipients, subject, body, files);
  }
  // Writes the request of `id`: the printed `email` element.
  Result Write(const EntryId& id, std::string& printed, MailAccount account = Sender(),
               ServiceExtensions offered = {}) {
    // The document owns the element, so the pointer stays good after Write returns and tests can
    // read attributes from document_. A second call in one test adds another email element and
    // goes on with the same parts_, unless both are cleared first.
    tinyxml2::XMLElement* email = document_.NewElement("email");
    document_.InsertEndChild(email);
    OutgoingMail mail;
    Result result = reader_.ReadMailToSend(EntryIdToText(id), mail);
    // The element is filled in only when the mail could be read; printed is set in either case, so
    // a failure can be shown.
    if (result == S_OK) result = WriteOutgoingMail(email, parts_, account, mail, offered);
    printed = Compact(email);
    return result;
  }

  // The order of the members matters: log_ needs the path of dir_, and reader_ needs the service
  // of account_. Since destruction runs backwards, the data streams in parts_ go before the store
  // they may read from.
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  test::MemoryAccount account_;
  OutgoingMailReader reader_{account_.service()};
  ManualClock clock_{FileTimeFromUnixMs(kSendTimeUnixMs), kChinaBias};
  tinyxml2::XMLDocument document_;
  std::vector<PartRecord> parts_;
};

// A service that takes Message-IDs gets the mail's as the head's last
// attribute; everything else is as for any service.
TEST_F(SendElementTest, AServiceThatTakesMessageIdsGetsItAsTheHeadsLastAttribute) {
  const EntryId id =
      Written({{MAPI_TO, "", "bob@example.org"}}, "s", "b", {}, PR_IPM_OUTBOX_ENTRYID);
  ServiceExtensions offered;
  offered.messageIds = true;
  std::string printed;
  ASSERT_EQ(Write(id, printed, Sender(), offered), S_OK);
  // The identifier's middle part is not known beforehand, so the text is checked in two pieces:
  // exactly up to the attribute, and then from the end of its value. The body following at once
  // proves that no attribute comes after it. A recipient without a name is written as a bare
  // address in angle brackets.
  const std::size_t at = printed.find(" messageid=\"&lt;");
  ASSERT_NE(at, std::string::npos) << printed;
  EXPECT_EQ(printed.substr(0, at),
            "<email><head account=\"lilei@163.com\" time=\"Wed,1 Oct 2008 11:04:05 +0800\" "
            "subject=\"s\" from=\"&quot;李雷&quot; &lt;lilei@163.com&gt;\" "
            "to=\"&lt;bob@example.org&gt;\"");
  EXPECT_NE(printed.find("@orvantide&gt;\"><body length=\"1\"/></head>"), std::string::npos)
      << printed;
}

// A reply: the mail program's Message-ID, its threading headers and its
// attachment's type go to a service that takes headers, and to no other.
TEST_F(SendElementTest, AReplyCarriesItsThreadingHeadersOnlyToAServiceThatTakesThem) {
  const EntryId id = Written(kToBob, "Re: plan", "ok", {{"p.html", "<p>"}}, PR_IPM_OUTBOX_ENTRYID);
  {
    // The inner scope closes the message after its changes are saved and before Write reads the
    // same mail from the store.
    std::unique_ptr<IMessage> message = account_.Open(id);
    ASSERT_EQ(message->SetProps({PropValue::Text(PR_IN_REPLY_TO_ID, "<r1@x.org>"),
                                 PropValue::Text(PR_INTERNET_REFERENCES, "<r0@x.org> <r1@x.org>"),
                                 PropValue::Text(PROP_REPLY_TO, "Team <team@x.org>")}),
              S_OK);
    ASSERT_EQ(
        test::Attachment(*message, 0)->SetProps({PropValue::Text(PR_ATTACH_MIME_TAG, "text/html")}),
        S_OK);
    ASSERT_EQ(message->SaveChanges(), S_OK);
  }
  ServiceExtensions offered;
  offered.messageIds = true;
  offered.headers = true;
  std::string printed;
  ASSERT_EQ(Write(id, printed, Sender(), offered), S_OK);
  // The search text begins with the end of the messageid value, which fixes the order of the
  // attributes: messageid, inreplyto, references, replyto.
  EXPECT_NE(printed.find("&gt;\" inreplyto=\"&lt;r1@x.org&gt;\" "
                         "references=\"&lt;r0@x.org&gt; &lt;r1@x.org&gt;\" "
                         "replyto=\"Team &lt;team@x.org&gt;\"><body length=\"2\"/>"
                         "<attachment order=\"0\" filename=\"p.html\" length=\"3\" "
                         "type=\"text/html\"/></head>"),
            std::string::npos)
      << printed;

  // The second pass must start with an empty document and part list, or it would add to those of
  // the first. PROP_HANDED_TO_SERVICE is put back to 0 before the mail is read for sending once
  // more.
  document_.Clear();
  parts_.clear();
  ASSERT_EQ(account_.Open(id)->SetProps({PropValue::Long(PROP_HANDED_TO_SERVICE, 0)}), S_OK);
  ASSERT_EQ(Write(id, printed), S_OK);
  EXPECT_EQ(printed.find("inreplyto"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("type="), std::string::npos) << printed;
  EXPECT_NE(printed.find("<attachment order=\"0\" filename=\"p.html\" length=\"3\"/></head>"),
            std::string::npos)
      << printed;
}

TEST_F(SendElementTest, AChineseMailWithTwoAttachmentsGivesTheGoldenDocument) {
  // Covers the rules for names: " 韩梅梅 " loses its outer blanks, an empty name leaves the bare
  // address, and the quotes inside Tom "T" Li become apostrophes, since they would otherwise end
  // the quoted name early.
  const EntryId id = Written({{MAPI_TO, " 韩梅梅 ", "hanmeimei@126.com"},
                              {MAPI_TO, "", "bob@example.org"},
                              {MAPI_CC, "Tom \"T\" Li", "tom@example.org"}},
                             "周末聚会", "周六见！\r\n",
                             {{"地图.png", std::string("\x89PNG\0\1", 6)}, {"a.txt", "abc"}},
                             PR_IPM_OUTBOX_ENTRYID);
  std::string printed;
  ASSERT_EQ(Write(id, printed), S_OK);
  // The body length counts UTF-8 bytes: four characters of 3 bytes plus CR and LF make 14. Order
  // numbers the attachments from 0, whereas index numbers the binary parts from 1 with the body
  // first, so attachment 0 is part 2.
  EXPECT_EQ(printed,
            "<email><head account=\"lilei@163.com\" time=\"Wed,1 Oct 2008 11:04:05 +0800\" "
            "subject=\"周末聚会\" from=\"&quot;李雷&quot; &lt;lilei@163.com&gt;\" "
            "to=\"&quot;韩梅梅&quot; &lt;hanmeimei@126.com&gt;,&lt;bob@example.org&gt;\" "
            "cc=\"&quot;Tom &apos;T&apos; Li&quot; &lt;tom@example.org&gt;\">"
            "<body length=\"14\"/>"
            "<attachment order=\"0\" filename=\"地图.png\" length=\"6\"/>"
            "<attachment order=\"1\" filename=\"a.txt\" length=\"3\"/></head>"
            "<body index=\"1\"/><attachment order=\"0\" index=\"2\"/>"
            "<attachment order=\"1\" index=\"3\"/></email>");
  ASSERT_EQ(parts_.size(), 3u);
  const std::vector<std::pair<std::uint16_t, std::string>> expected = {
      {1, "周六见！\r\n"}, {2, std::string("\x89PNG\0\1", 6)}, {3, "abc"}};
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    EXPECT_EQ(parts_[i].type, kPartTypeBinary);
    EXPECT_EQ(parts_[i].index, expected[i].first);
    EXPECT_EQ(parts_[i].length, expected[i].second.size());
    EXPECT_EQ(PartData(parts_[i]), expected[i].second);
  }
}

TEST_F(SendElementTest, OnlyReadableAttachmentsAreSentEachWithItsRealLength) {
  // The first file claims 999 bytes but holds 5, and the length written is the 5 that can be read.
  // The unreadable file leaves a gap in the order values, 0 and 2, but none in the part indexes, 2
  // and 3.
  const EntryId id = Written(
      kToBob, "s", "b", {{"first", "12345", 999}, {"unreadable", std::nullopt}, {"third", "xy"}},
      PR_IPM_OUTBOX_ENTRYID);
  std::string printed;
  ASSERT_EQ(Write(id, printed), S_OK);
  EXPECT_NE(printed.find("<attachment order=\"0\" filename=\"first\" length=\"5\"/>"
                         "<attachment order=\"2\" filename=\"third\" length=\"2\"/></head>"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("<attachment order=\"0\" index=\"2\"/><attachment order=\"2\" "
                         "index=\"3\"/></email>"),
            std::string::npos)
      << printed;
  ASSERT_EQ(parts_.size(), 3u);
  EXPECT_EQ(parts_[1].length, 5u);
  EXPECT_EQ(PartData(parts_[1]), "12345");
  EXPECT_EQ(parts_[2].index, 3);
  EXPECT_EQ(PartData(parts_[2]), "xy");
}

TEST_F(SendElementTest, LongRecipientListsAreSentWhole) {
  std::vector<Recipient> many;
  for (int i = 0; i < 400; ++i) {
    many.push_back(
        {MAPI_TO, "Name " + std::to_string(i), "someone" + std::to_string(i) + "@x.org"});
  }
  const EntryId id = Written(many, "s", "b", {}, PR_IPM_OUTBOX_ENTRYID);
  std::string printed;
  ASSERT_EQ(Write(id, printed), S_OK);
  // Read from the element and not from the printed text, so that the angle brackets are plain
  // characters and can be counted, one opening bracket for each address.
  const std::string to =
      document_.FirstChildElement("email")->FirstChildElement("head")->Attribute("to");
  // With up to 29 bytes for an entry and a comma between entries, the list is 11779 bytes long, so
  // a limit of 10240 bytes anywhere on the way would show.
  EXPECT_GT(to.size(), 10240u);
  EXPECT_EQ(std::count(to.begin(), to.end(), '<'), 400);
  EXPECT_NE(to.find("\"Name 399\" <someone399@x.org>"), std::string::npos);
}

TEST_F(SendElementTest, TextsAreCutAtACharacterBoundary) {
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "é";  // 400 bytes
  std::string longSubject;
  for (int i = 0; i < 200; ++i) longSubject += "中";  // 600 bytes
  const EntryId id =
      Written({{MAPI_TO, longName, "x@y.z"}}, longSubject, "b", {}, PR_IPM_OUTBOX_ENTRYID);
  std::string printed;
  ASSERT_EQ(Write(id, printed), S_OK);
  const tinyxml2::XMLElement* head =
      document_.FirstChildElement("email")->FirstChildElement("head");
  // 510 bytes are 170 whole characters of 3 bytes, and the 254 bytes below are 127 of 2 bytes. One
  // byte more would leave half a character and make the document invalid UTF-8. The cut applies to
  // the name alone; the closing quote and the address stay whole.
  EXPECT_EQ(std::string(head->Attribute("subject")), longSubject.substr(0, 510));
  EXPECT_EQ(std::string(head->Attribute("to")), "\"" + longName.substr(0, 254) + "\" <x@y.z>");
}

}  // namespace
}  // namespace orv
