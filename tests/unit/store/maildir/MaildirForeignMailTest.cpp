// Mail that other programs wrote (fixture files in fixtures/) reads as the
// right recipients, a UTF-8 body and attachments, whatever the charset and
// transfer encoding, also with a wrong or missing charset label.
#include <gtest/gtest.h>

#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

// Feeds stored mail files to the store as if another program had delivered them and compares what
// the client reads with the expected text. Fixture loads a file from the directory beside this
// source, so the source tree must be present when the tests run. Each ForeignCase pairs such a
// file with its decoded contents; the parameterised test delivers it to the Outbox, opens the
// message and flattens its recipient and attachment tables into strings for comparison. Two
// further tests deliver to other folders and check the date and that a rewrite preserves the
// bytes.
std::string Fixture(const std::string& name) {
  return ReadFile((std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string());
}

// The expected values are UTF-8 whatever the file's own charset is.
struct ForeignCase {
  // Also ends the delivered file's name and forms the test's name, so it has to be unique among
  // the cases.
  const char* file;
  std::string subject;
  std::string sender;
  std::vector<std::string> recipients;  // "TYPE NAME <ADDRESS>"
  std::string body;
  std::vector<std::string> attachments;  // "NAME SIZE"
  // Compared only when attachments is not empty.
  std::string firstAttachmentData;
};

// Every case gets its own temporary tree and store, so the Outbox holds nothing but the delivered
// mail.
class MaildirForeignMailTest : public MaildirTest,
                               public ::testing::WithParamInterface<ForeignCase> {};

std::vector<std::string> RecipientsOf(IMessage& message) {
  std::vector<std::string> found;
  std::unique_ptr<ITable> table;
  EXPECT_EQ(message.GetRecipientTable(table), S_OK);
  std::vector<PropRow> rows;
  // Reads row by row until a call succeeds with no rows, or fails. No columns are set here, so
  // this relies on the table's default order: type, name, address.
  while (table->QueryRows(1, rows) == S_OK && !rows.empty()) {
    found.push_back(std::to_string(rows[0][0].AsLong()) + " " + rows[0][1].AsText() + " <" +
                    rows[0][2].AsText() + ">");
  }
  return found;
}

std::vector<std::string> AttachmentsOf(IMessage& message) {
  std::vector<std::string> found;
  std::unique_ptr<ITable> table;
  EXPECT_EQ(message.GetAttachmentTable(table), S_OK);
  // Fixes the order of the columns, so that index 0 below is the name and index 1 the size.
  EXPECT_EQ(table->SetColumns({PR_ATTACH_FILENAME, PR_ATTACH_SIZE}), S_OK);
  std::vector<PropRow> rows;
  while (table->QueryRows(1, rows) == S_OK && !rows.empty()) {
    found.push_back(rows[0][0].AsText() + " " + std::to_string(rows[0][1].AsLong()));
  }
  return found;
}

TEST_P(MaildirForeignMailTest, PlacedIntoTheOutboxReadsAsUnsentMailOfMine) {
  const ForeignCase& c = GetParam();
  // Gives names such as "1222830245.M1P1.other-gbk-qp.eml" in new/, with no flags part.
  Deliver(".Outbox", std::string("1222830245.M1P1.other-") + c.file, Fixture(c.file));
  auto outbox = Folder(PR_IPM_OUTBOX_ENTRYID);
  const std::vector<EntryId> ids = MessageIds(*outbox);
  // Fatal, because ids[0] is used next.
  ASSERT_EQ(ids.size(), 1u);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(ids[0], message), S_OK);
  // The file carries none of the client's flags, so being in the Outbox is what makes it unsent
  // mail of mine.
  EXPECT_EQ(Prop(*message, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_UNSENT | MSGFLAG_FROMME);
  EXPECT_EQ(Prop(*message, PR_SUBJECT).AsText(), c.subject);
  EXPECT_EQ(Prop(*message, PR_SENDER_EMAIL_ADDRESS).AsText(), c.sender);
  EXPECT_EQ(RecipientsOf(*message), c.recipients);
  EXPECT_EQ(ReadStream(*message, PR_BODY), c.body);
  EXPECT_EQ(AttachmentsOf(*message), c.attachments);
  if (!c.attachments.empty()) {
    std::unique_ptr<IAttach> attach;
    ASSERT_EQ(message->OpenAttach(0, attach), S_OK);
    EXPECT_EQ(ReadStream(*attach, PR_ATTACH_DATA_BIN), c.firstAttachmentData);
  }
}

std::string AllBytes() {
  std::string bytes;
  // The counter is an int because a byte could not reach 256 to end the loop. Bytes are appended
  // one at a time, so the leading NUL does not cut the string short.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// A sender with a display name is expected as a quoted name directly followed by the address, one
// without as the bare address. Attachment sizes count decoded bytes: "%PDF-1.4 test" is 13, and
// AllBytes is 256.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MaildirForeignMailTest,
    ::testing::Values(ForeignCase{"alternative.eml",
                                  "会议纪要 minutes",
                                  "\"王小明\"<wang@example.com>",
                                  {"1 Alice <alice@example.com>", "1  <bob@example.org>",
                                   "2 Carol, Team Lead <carol@example.net>"},
                                  "会议在三点开始。\nSee you there.\n",
                                  {},
                                  ""},
                      ForeignCase{"gbk-qp.eml",
                                  "您好，世界",
                                  "\"张三\"<zhang@example.cn>",
                                  {"1 李四 <li@example.cn>"},
                                  "这是用GBK编码的正文。\n第二行。\n",
                                  {},
                                  ""},
                      ForeignCase{"base64-attachment.eml",
                                  "Grüße",
                                  "\"Jürgen\"<juergen@example.de>",
                                  {"1  <hans@example.de>"},
                                  "Viele Grüße aus Köln.\n",
                                  {"data.bin 256"},
                                  AllBytes()},
                      ForeignCase{"rfc2231-big5.eml",
                                  "報告",
                                  "chen@example.tw",
                                  {"1  <lin@example.tw>"},
                                  "繁體中文內容。\n",
                                  {"年度报告.pdf 13"},
                                  "%PDF-1.4 test"},
                      ForeignCase{"mislabelled-utf8.eml",
                                  "mislabelled",
                                  "a@example.com",
                                  {"1  <b@example.com>"},
                                  "标签错了的正文\n",
                                  {},
                                  ""},
                      ForeignCase{"raw-gbk.eml",
                                  "未编码的主题",
                                  "\"王五\"<wang@example.cn>",
                                  {"1  <b@example.cn>"},
                                  "没有声明字符集。\n",
                                  {},
                                  ""},
                      ForeignCase{"gb18030.eml",
                                  "欧元€与𠀀",
                                  "zhao@example.cn",
                                  {"1  <qian@example.cn>"},
                                  "价格：100€，罕见字𠀀。\n",
                                  {},
                                  ""}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) {
      // GoogleTest allows only letters, digits and underscores here, so "gbk-qp.eml" becomes
      // "gbkqpeml". Names that differ only in punctuation would collide.
      std::string name = info.param.file;
      // The cast is needed because isalnum is undefined for negative char values.
      std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
      return name;
    });

TEST_F(MaildirTest, ForeignMailKeepsItsDateAndIsReadAsReceivedOutsideTheOutbox) {
  Deliver("", "1222830245.M2P2.other", Fixture("alternative.eml"));
  auto inbox = Folder(PR_CE_IPM_INBOX_ENTRYID);
  const std::vector<EntryId> ids = MessageIds(*inbox);
  ASSERT_EQ(ids.size(), 1u);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(ids[0], message), S_OK);
  EXPECT_EQ(Prop(*message, PR_MESSAGE_FLAGS).AsLong(), 0);
  // Tue, 30 Sep 2008 20:15:00 -0700 is 2008-10-01 03:15:00 UTC.
  EXPECT_EQ(Prop(*message, PR_MESSAGE_DELIVERY_TIME).AsTime(), FileTimeFromUnixMs(1222830900000));
}

// The length 13 in the first header string counts the NUL; without it the string would end after
// "X-Tool: a".
TEST_F(MaildirTest, ARewriteOfForeignMailKeepsEveryByteItDoesNotChange) {
  // A draft another program wrote: CRLF line ends, a NUL byte in a header,
  // a line without a colon among the headers, the Subject after them.
  const std::string head = std::string("X-Tool: a\0b\r\n", 13) + "Not a header line\r\n";
  const std::string rest =
      "Subject: kept\r\nDate: Tue, 30 Sep 2008 20:15:00 -0700\r\n"
      "From: Someone <someone@example.com>\r\nTo: b@example.com\r\n"
      "X-Last: folded\r\n value\r\n\r\nfirst line\r\nsecond line\r\n";
  Deliver(".Drafts", "1222830245.M3P3.other", head + rest);
  auto drafts = Folder(PR_CE_IPM_DRAFTS_ENTRYID);
  const std::vector<EntryId> ids = MessageIds(*drafts);
  ASSERT_EQ(ids.size(), 1u);
  {
    // The block releases the message before the file is read back.
    std::unique_ptr<IMessage> message;
    ASSERT_EQ(store_->OpenMessage(ids[0], message), S_OK);
    ASSERT_EQ(
        message->SetProps({PropValue::Text(PR_SENDER_EMAIL_ADDRESS, "\"Me\"<me@example.cn>")}),
        S_OK);
    ASSERT_EQ(message->SaveChanges(), S_OK);
  }
  // Looked up again rather than assumed, since the delivered name may not be the one the file has
  // after saving.
  const std::string written = ReadFile(OnlyFile(".Drafts"));
  EXPECT_EQ(written, head +
                         "Subject: kept\r\nDate: Tue, 30 Sep 2008 20:15:00 -0700\r\n"
                         "From: Me <me@example.cn>\r\nTo: b@example.com\r\n"
                         "X-Last: folded\r\n value\r\n\r\nfirst line\r\nsecond line\r\n");
  std::unique_ptr<IMessage> again;
  ASSERT_EQ(store_->OpenMessage(ids[0], again), S_OK);
  EXPECT_EQ(Prop(*again, PR_SUBJECT).AsText(), "kept");
  // The body keeps its CRLF line ends when read through the store as well.
  EXPECT_EQ(ReadStream(*again, PR_BODY), "first line\r\nsecond line\r\n");
}

}  // namespace
}  // namespace orv::test
