// The mail family against the in-process service over real TCP: `deliver`
// (in-process, with a store of its own), the list, the fetches of heads,
// bodies, body ranges and attachment ranges, and the tunnel's wake-up.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <sstream>

#include "ServiceFixture.h"
#include "service/cli/Cli.h"
#include "tests/support/Eventually.h"
#include "tests/support/MailSamples.h"

namespace orv::service::test {
namespace {

// Drives the mail family from delivery to download. Deliver() runs the command line inside the
// test process on the running service's data directory, and Typed() posts XML requests over TCP
// with the session from SetUp. Listed(), Email(), Attr() and PartBytes() then pick the answer
// apart. Fetching a head takes a mail off the list, so the order of fetches and Listed() calls
// matters in these tests.
const std::string& kMultipart = orv::test::kMultipartMail;

class MailFamilyTest : public ServiceFixture {
 protected:
  // The base SetUp has to come first, since Register needs a running service.
  void SetUp() override {
    ServiceFixture::SetUp();
    id_ = Register("alice_01");
  }

  // Returns the command's exit code. `message` serves as its standard input, and out_ and err_ are
  // emptied first, so a test sees the text of its last delivery only.
  int Deliver(const std::string& message, std::vector<std::string> extra = {},
              const std::string& user = "alice_01") {
    std::istringstream in(message);
    out_.str("");
    err_.str("");
    Console console{in, out_, err_, false};
    std::vector<std::string> args = {"deliver", user, "--data", Options().dataDir};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCommandLine(args, console);
  }

  // POSTs <mxml><request operation=OP><type value=TYPE>INNER</type>.
  void Typed(const std::string& operation, const std::string& type, const std::string& inner,
             Exchange& out) {
    // An ASSERT in here leaves this helper only; the calling test goes on, with `out` as far as it
    // was filled.
    Request request;
    ASSERT_EQ(request.document.Parse(("<mxml version=\"2.0\"><request operation=\"" + operation +
                                      "\"><type value=\"" + type + "\">" + inner +
                                      "</type></request></mxml>")
                                         .c_str()),
              tinyxml2::XML_SUCCESS);
    Post(HttpPort(), request, id_, out);
    ASSERT_TRUE(out.parsed);
  }
  // The default identity fits because numbering starts at 1 for each user, and most tests deliver
  // a single mail.
  void Fetch(const std::string& parts, Exchange& out, const std::string& identity = "1") {
    Typed("Fetch", "Email", "<identity value=\"" + identity + "\">" + parts + "</identity>", out);
  }
  // Gives one "identity/mtype" string for each mail, such as "1/1" for an ordinary one and "2/2"
  // for a second one delivered with --rss. The session decides whose list it is.
  std::vector<std::string> Listed() {
    Exchange list;
    Typed("List", "Message", "", list);
    std::vector<std::string> listed;
    const auto* answer =
        list.response.document.FirstChildElement("mxml")->FirstChildElement("response");
    for (const auto* m = answer->FirstChildElement("message"); m != nullptr;
         m = m->NextSiblingElement("message")) {
      listed.push_back(std::string(m->Attribute("identity")) + "/" + m->Attribute("mtype"));
    }
    return listed;
  }
  // The element belongs to the document inside `exchange`, so the exchange must live as long as
  // the pointer is used.
  static const tinyxml2::XMLElement* Email(const Exchange& exchange) {
    return exchange.response.document.FirstChildElement("mxml")
        ->FirstChildElement("response")
        ->FirstChildElement("email");
  }
  static std::string Attr(const tinyxml2::XMLElement* element, const char* name) {
    const char* value = element != nullptr ? element->Attribute(name) : nullptr;
    return value != nullptr ? value : "<none>";
  }
  // The bytes of the binary part with `index`.
  static std::string PartBytes(Exchange& exchange, int index) {
    for (PartRecord& part : exchange.response.parts) {
      if (part.index != index) continue;
      std::string bytes(part.length, '\0');
      part.data->Read(bytes.data(), static_cast<int>(bytes.size()));
      return bytes;
    }
    return "<none>";
  }

  // Session of alice_01. Typed() sends it with each request, and the tunnel test puts it in its
  // request line.
  std::string id_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(MailFamilyTest, ADeliveredMailIsListedAndItsHeadCarriesEverything) {
  ASSERT_EQ(Deliver(kMultipart), 0) << err_.str();
  EXPECT_EQ(out_.str(), "mail 1 stored for alice_01\n");
  EXPECT_EQ(Listed(), std::vector<std::string>{"1/1"});
  Exchange head;
  Fetch("<part value=\"Head\"/>", head);
  EXPECT_EQ(head.response.result, S_OK);
  const auto* email = Email(head);
  EXPECT_EQ(Attr(email, "identity"), "1");
  const auto* h = email->FirstChildElement("head");
  EXPECT_EQ(Attr(h, "subject"), "会议通知");
  EXPECT_EQ(Attr(h, "time"), "Wed, 1 Oct 2008 11:04:05 +0800");
  EXPECT_EQ(Attr(h, "from"), "\"张三\" <zhang@example.com>");
  EXPECT_EQ(Attr(h, "to"), "li@example.cn, \"Wang, Wu\" <wang@example.org>");
  EXPECT_EQ(Attr(h, "cc"), "boss@example.com");
  EXPECT_EQ(Attr(h, "bcc"), "<none>");
  // The length counts UTF-8 bytes and not characters: nine characters of three bytes each make 27.
  EXPECT_EQ(Attr(h->FirstChildElement("body"), "length"),
            std::to_string(std::string("明天上午十点开会。").size()));
  const auto* first = h->FirstChildElement("attachment");
  EXPECT_EQ(Attr(first, "filename"), "议程.txt");
  // Orders start at 2 for the attachments here, and the same number names an attachment in a later
  // Fetch.
  EXPECT_EQ(Attr(first, "order"), "2");
  EXPECT_EQ(Attr(first, "length"), "6");
  EXPECT_EQ(Attr(first, "summary"), "the agenda");
  const auto* second = first->NextSiblingElement("attachment");
  EXPECT_EQ(Attr(second, "filename"), "data.bin");
  EXPECT_EQ(Attr(second, "order"), "3");
  EXPECT_EQ(Attr(second, "length"), "10");
  // Only the head was asked for, so neither a body element nor any binary part may come with it.
  EXPECT_EQ(email->FirstChildElement("body"), nullptr);
  EXPECT_TRUE(head.response.parts.empty());
  // Answered with its head, the mail is no longer listed, but it can be
  // fetched again by its identity.
  EXPECT_TRUE(Listed().empty());
  Exchange again;
  Fetch("<part value=\"Head\"/>", again);
  EXPECT_EQ(Attr(Email(again)->FirstChildElement("head"), "subject"), "会议通知");
  EXPECT_TRUE(Faults().empty());
}

// A reply in a list thread, with an attachment of its own type.
constexpr char kThreadedMail[] =
    "From: carol@example.org\n"
    "To: alice@163.com\n"
    "Subject: Re: plan\n"
    "Date: Thu, 2 Oct 2008 00:30:00 +0800\n"
    "Message-ID: <r2@example.org>\n"
    "In-Reply-To: <r1@example.org>\n"
    "References: <r0@example.org>\n <r1@example.org>\n"
    "Reply-To: Plans <plans@example.org>\n"
    "List-Id: Plans <plans.example.org>\n"
    "List-Post: <mailto:plans@example.org>\n"
    "MIME-Version: 1.0\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\n"
    "\n"
    "--b\n"
    "Content-Type: text/plain\n"
    "\n"
    "ok\n"
    "--b\n"
    "Content-Type: application/pdf; name=\"plan.pdf\"\n"
    "Content-Disposition: attachment; filename=\"plan.pdf\"\n"
    "\n"
    "%PDF\n"
    "--b--\n";

// The compact printer adds no line breaks or indentation, which lets the result be compared byte
// for byte, including the order of the attributes.
std::string Printed(const tinyxml2::XMLElement* element) {
  tinyxml2::XMLPrinter printer(nullptr, true);
  element->Accept(&printer);
  return printer.CStr();
}

// The headers that thread a mail and its attachments' types are in the
// head only while the service announces them; otherwise the head is the
// basic one, byte for byte.
TEST_F(MailFamilyTest, TheHeadCarriesThreadingHeadersAndTypesOnlyWithTheExtension) {
  ASSERT_EQ(Deliver(kThreadedMail), 0) << err_.str();
  // The basic head is kept in two halves because the threading attributes go between them, after
  // `to` and before the closing bracket that opens kBasicParts.
  constexpr char kBasicHead[] =
      "<head time=\"Thu, 2 Oct 2008 00:30:00 +0800\" subject=\"Re: plan\" "
      "from=\"carol@example.org\" to=\"alice@163.com\"";
  // The line break before a boundary is not part of the content, so "ok" counts 2 bytes and "%PDF"
  // 4. The mail gives no description of the attachment, and the summary shows its content type
  // instead.
  constexpr char kBasicParts[] =
      "><body length=\"2\"/><attachment filename=\"plan.pdf\" order=\"2\" length=\"4\" "
      "summary=\"application/pdf\"";
  Exchange extended;
  Fetch("<part value=\"Head\"/>", extended);
  EXPECT_EQ(Printed(Email(extended)->FirstChildElement("head")),
            std::string(kBasicHead) +
                " messageid=\"&lt;r2@example.org&gt;\" inreplyto=\"&lt;r1@example.org&gt;\" "
                "references=\"&lt;r0@example.org&gt; &lt;r1@example.org&gt;\" "
                "replyto=\"Plans &lt;plans@example.org&gt;\" "
                "listid=\"Plans &lt;plans.example.org&gt;\" "
                "listpost=\"&lt;mailto:plans@example.org&gt;\"" +
                kBasicParts + " type=\"application/pdf\"/></head>");

  // The service starts again on the same data directory. The mail and the session id_ outlast
  // that, so the same Fetch can be repeated with only the announcement changed.
  ServiceOptions basic = Options();
  basic.announceExtensions = false;
  Start(basic);
  Exchange plain;
  Fetch("<part value=\"Head\"/>", plain);
  EXPECT_EQ(Printed(Email(plain)->FirstChildElement("head")),
            std::string(kBasicHead) + kBasicParts + "/></head>");
  EXPECT_TRUE(Faults().empty());
}

TEST_F(MailFamilyTest, CompleteDownloadBringsTheBodyAndTheAttachments) {
  ASSERT_EQ(Deliver(kMultipart), 0);
  Exchange all;
  Fetch("<part value=\"Head\"/><part value=\"Body\"/>", all);
  const auto* email = Email(all);
  const auto* body = email->FirstChildElement("body");
  EXPECT_EQ(Attr(body, "charset"), "1");
  // The XML carries only an index; the bytes travel in the binary part with that index, so each
  // check goes from the element to its part.
  EXPECT_EQ(PartBytes(all, std::stoi(Attr(body, "index"))), "明天上午十点开会。");
  const auto* data = email->FirstChildElement("attachment");
  EXPECT_EQ(Attr(data, "order"), "2");
  EXPECT_EQ(PartBytes(all, std::stoi(Attr(data, "index"))), "agenda");
  data = data->NextSiblingElement("attachment");
  EXPECT_EQ(Attr(data, "order"), "3");
  // The length must be given, because the data begins with a zero byte and a string built from the
  // bare literal would end there.
  EXPECT_EQ(PartBytes(all, std::stoi(Attr(data, "index"))),
            std::string("\0\1\2\3\4\5\6\7\x08\x09", 10));
}

TEST_F(MailFamilyTest, BodyRangesNeverEndInsideACharacter) {
  // 10239 ASCII bytes, then three-byte characters: byte 10240 is inside one.
  const std::string text = std::string(10239, 'a') + "中文字符";
  ASSERT_EQ(Deliver("Subject: long\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + text), 0);
  Exchange first;
  // The range would cover bytes 0 to 10239, and the last of them is the first byte of the
  // three-byte character. The answer therefore stops one byte short, at 10239 bytes.
  Fetch("<part value=\"Head\"/><part value=\"Body\" position=\"0\" length=\"10240\"/>", first);
  const std::string piece = PartBytes(first, 1);
  EXPECT_EQ(piece, std::string(10239, 'a'));
  Exchange rest;
  // The client goes on from what it received, at 10239, and not from the 10240 it asked for. Four
  // characters of three bytes remain, so the length comes to 12.
  Fetch("<part value=\"Body\" position=\"10239\" length=\"" + std::to_string(text.size() - 10239) +
            "\"/>",
        rest);
  EXPECT_EQ(Email(rest)->FirstChildElement("head"), nullptr);
  EXPECT_EQ(PartBytes(rest, 1), "中文字符");
  // A range shorter than its first character brings that character.
  Exchange tiny;
  // Cutting back to a whole character would leave nothing here, and a client reading piece by
  // piece would never get on. The range grows to the three bytes of the character instead.
  Fetch("<part value=\"Body\" position=\"10239\" length=\"1\"/>", tiny);
  EXPECT_EQ(PartBytes(tiny, 1), "中");
}

TEST_F(MailFamilyTest, AttachmentRangesAreServedPieceByPiece) {
  const std::string data = orv::test::PatternBytes(120000);
  ASSERT_EQ(Deliver(orv::test::MailWithAttachment("big", "see attached", "a.zip", data)), 0);
  std::string joined;
  // The three ranges join without gap or overlap: 51200 + 51200 + 17600 = 120000. Positions count
  // bytes of the decoded attachment, so the joined pieces must equal `data`.
  for (const auto& [position, length] :
       std::vector<std::pair<int, int>>{{0, 51200}, {51200, 51200}, {102400, 17600}}) {
    Exchange piece;
    Fetch("<part value=\"Attachment\" order=\"2\" position=\"" + std::to_string(position) +
              "\" length=\"" + std::to_string(length) + "\"/>",
          piece);
    const auto* attachment = Email(piece)->FirstChildElement("attachment");
    EXPECT_EQ(Attr(attachment, "order"), "2");
    joined += PartBytes(piece, std::stoi(Attr(attachment, "index")));
  }
  EXPECT_EQ(joined, data);
  // Attachment fetches leave the mail listed.
  EXPECT_EQ(Listed(), std::vector<std::string>{"1/1"});
}

TEST_F(MailFamilyTest, UnknownMailsAndBrokenRequests) {
  ASSERT_EQ(Deliver(kMultipart), 0);
  Exchange missing;
  // A well-formed request for something that does not exist is answered with 412 and records no
  // fault, for a mail as for an attachment.
  Fetch("<part value=\"Head\"/>", missing, "99");
  EXPECT_EQ(missing.response.result, 412);
  Exchange noAttachment;
  Fetch("<part value=\"Attachment\" order=\"7\" position=\"0\" length=\"10\"/>", noAttachment);
  EXPECT_EQ(noAttachment.response.result, 412);
  EXPECT_TRUE(Faults().empty());
  // Each entry breaks one rule: an unknown part name, a negative position, an order of 0, and an
  // attachment without a range.
  const char* broken[] = {
      "<part value=\"Tail\"/>",
      "<part value=\"Body\" position=\"-1\" length=\"5\"/>",
      "<part value=\"Attachment\" order=\"0\" position=\"0\" length=\"5\"/>",
      "<part value=\"Attachment\" order=\"2\"/>",
  };
  for (const char* parts : broken) {
    Exchange exchange;
    Fetch(parts, exchange);
    EXPECT_EQ(exchange.response.result, 400) << parts;
  }
  Exchange noIdentity;
  // The identity is not a number, which is as malformed as the parts above.
  Fetch("", noIdentity, "x");
  EXPECT_EQ(noIdentity.response.result, 400);
  // Four broken part lists and one broken identity make five; the two 412 answers before them add
  // nothing.
  EXPECT_EQ(Faults().size(), 5u);
}

TEST_F(MailFamilyTest, EachUserHasTheirOwnNumbersAndRssMailIsMarked) {
  Register("bobby_01");
  ASSERT_EQ(Deliver(kMultipart), 0);
  // The bytes are those of the first delivery, yet the --rss copy is stored as a mail of its own,
  // unlike the plain repeat in TheSameMessageHandedOverAgainIsStoredOnce.
  ASSERT_EQ(Deliver(kMultipart, {"--rss"}), 0);
  ASSERT_EQ(Deliver(kMultipart, {}, "bobby_01"), 0);
  // The numbering of bobby_01 starts at 1 although alice_01 already has two mails.
  EXPECT_EQ(out_.str(), "mail 1 stored for bobby_01\n");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"1/1", "2/2"}));
}

TEST_F(MailFamilyTest, GbkAndBase64AreConvertedToUtf8) {
  // "中文" in GBK, once as an encoded word in base64 and once raw; the body
  // "你好" in GBK, base64 encoded.
  ASSERT_EQ(Deliver("Subject: =?GBK?B?1tDOxA==?=\r\n"
                    "From: \xD6\xD0\xCE\xC4 <gbk@example.cn>\r\n"
                    "MIME-Version: 1.0\r\n"
                    "Content-Type: text/plain; charset=GBK\r\n"
                    "Content-Transfer-Encoding: base64\r\n\r\n"
                    "xOO6ww==\r\n"),
            0);
  Exchange all;
  Fetch("<part value=\"Head\"/><part value=\"Body\"/>", all);
  const auto* head = Email(all)->FirstChildElement("head");
  EXPECT_EQ(Attr(head, "subject"), "中文");
  // The name was sent without quotes and in raw GBK bytes; it comes back in UTF-8 and in quotes.
  EXPECT_EQ(Attr(head, "from"), "\"中文\" <gbk@example.cn>");
  EXPECT_EQ(PartBytes(all, 1), "你好");
}

// An HTML mail's body is the HTML's text; the HTML stays as a part.
TEST_F(MailFamilyTest, AMailWithoutATextPartHasTheTextOfItsHtmlAsBodyAndKeepsItsParts) {
  ASSERT_EQ(Deliver("Subject: html only\r\nMIME-Version: 1.0\r\n"
                    "Content-Type: multipart/alternative; boundary=q\r\n\r\n"
                    "--q\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>Hi</p>\r\n--q--\r\n"),
            0);
  Exchange head;
  Fetch("<part value=\"Head\"/><part value=\"Body\"/>", head);
  const auto* h = Email(head)->FirstChildElement("head");
  // The paragraph's text ends with a line break, so "Hi" counts 3 bytes.
  EXPECT_EQ(Attr(h->FirstChildElement("body"), "length"), "3");
  EXPECT_EQ(PartBytes(head, std::stoi(Attr(Email(head)->FirstChildElement("body"), "index"))),
            "Hi\n");
  // The HTML part has no file name of its own, so the service makes one up from its number and
  // type.
  EXPECT_EQ(Attr(h->FirstChildElement("attachment"), "filename"), "part1.html");
  EXPECT_EQ(Attr(h->FirstChildElement("attachment"), "type"), "text/html");
  // Without a Date header the time of delivery (the manual clock's) stands.
  EXPECT_EQ(Attr(h, "time"), "Thu, 1 Jan 2026 00:00:00 +0000");
}

TEST_F(MailFamilyTest, DeliverRefusesWhatItCannotStore) {
  // The values 67 and 65 are EX_NOUSER and EX_DATAERR in sysexits.h, which a mail server reads as
  // lasting failures, in contrast to the 75 of the next test.
  EXPECT_EQ(Deliver(kMultipart, {}, "nobody"), 67);
  EXPECT_NE(err_.str().find("no user 'nobody'"), std::string::npos);
  EXPECT_EQ(Deliver(std::string(2000, 'x'), {"--max-size", "1000"}), 65);
  EXPECT_EQ(err_.str(), "orvantide-service deliver: the message is larger than 1000 bytes\n");
  // A size that is not a number is a mistake in the command line, so it gives the usage code and
  // not 65.
  EXPECT_EQ(Deliver(kMultipart, {"--max-size", "many"}), kExitUsage);
  EXPECT_TRUE(Listed().empty());
}

// A mail server tries again later on 75: what it gets while another
// connection holds the database's write lock (after SQLite's 5 s wait).
TEST_F(MailFamilyTest, ABusyDatabaseIsATemporaryFailure) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Options().dataDir + "/service.db").c_str(), &other), SQLITE_OK);
  // EXCLUSIVE takes the lock at once. A plain BEGIN would take none until its first statement, and
  // the delivery would go through.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Deliver(kMultipart), 75);
  // One line: the database could not be set up or written.
  const std::string error = err_.str();
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(error.rfind("orvantide-service deliver: ", 0), 0u) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  // The lock has to go before Listed(), because the service answers from the same database.
  sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(Listed().empty());
}

// A mail server hands a message over again when it did not see the exit
// status: the same message for the same user within the window is stored
// once, by its Message-ID or, without one, by its bytes.
TEST_F(MailFamilyTest, TheSameMessageHandedOverAgainIsStoredOnce) {
  const std::string withId = "Message-ID: <a1@example.org>\r\n" + kMultipart;
  const std::string resent = "Message-ID: <a1@example.org>\r\nX-Resent: 1\r\n" + kMultipart;
  // The first pair shares its Message-ID but differs in bytes through X-Resent; the second has the
  // same bytes. Each pair must be recognised in its own way.
  const struct {
    std::string first;
    std::string again;
  } cases[] = {{withId, resent}, {kMultipart, kMultipart}};
  for (const auto& c : cases) {
    ASSERT_EQ(Deliver(c.first), 0) << err_.str();
    const std::string stored = out_.str();
    ASSERT_EQ(Deliver(c.again), 0) << err_.str();
    // Takes the number out of the first answer: in "mail 1 stored for alice_01" it starts at
    // position 5 and ends at the next space. The repeat has to name that same mail.
    EXPECT_EQ(out_.str(), "mail " + stored.substr(5, stored.find(' ', 5) - 5) +
                              " was stored before for alice_01\n");
  }
  std::vector<ListedMail> listed;
  ASSERT_EQ(service_->store().mails().Listed("alice_01", listed), S_OK);
  EXPECT_EQ(listed.size(), 2u);
  ASSERT_EQ(Deliver("Subject: other\r\n\r\nanother body\r\n"), 0);
  Register("bobby_01");
  ASSERT_EQ(Deliver(withId, {}, "bobby_01"), 0);  // another user's own copy
  EXPECT_NE(out_.str().find(" stored for bobby_01"), std::string::npos) << out_.str();
  // Two days pass on the manual clock, while the next delivery looks back one day only, so the
  // known Message-ID no longer counts as a repeat.
  clock_->Advance(2 * 24 * 3600 * 1000LL);
  ASSERT_EQ(Deliver(withId, {"--repeat-days", "1"}), 0);  // beyond the window
  EXPECT_NE(out_.str().find(" stored for alice_01"), std::string::npos) << out_.str();
  ASSERT_EQ(service_->store().mails().Listed("alice_01", listed), S_OK);
  // The four are withId, kMultipart, the "other" mail and withId once more; the copy of bobby_01
  // is not in this list.
  EXPECT_EQ(listed.size(), 4u);
}

TEST_F(MailFamilyTest, DeliveryWakesTheUsersTunnelAtOnce) {
  TestSocket tunnel(TunnelPort());
  ASSERT_TRUE(tunnel.Send("GET /tunnel.groovy?sessionid=" + id_ + "\r\n"));
  // The tunnel has to be open before the mail is delivered, or the test would not show that a
  // delivery wakes a waiting one.
  ASSERT_TRUE(orv::test::Eventually([&] { return service_->tunnel().OpenTunnels() == 1; }));
  ASSERT_EQ(Deliver(kMultipart), 0);
  std::string line;
  ASSERT_TRUE(tunnel.ReadLine(line));
  EXPECT_EQ(line, "MESSAGE");
}

}  // namespace
}  // namespace orv::service::test
