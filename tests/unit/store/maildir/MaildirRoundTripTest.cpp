// A message the store writes reads back whole: through Python's mailbox and
// email modules (an independent reader) and through the store itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/support/RunPython.h"
#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

// Writes mails through the store and compares what two readers get from the files: this script,
// which knows nothing of the store's code, and the store after a restart. The script prints one
// line per header and per attachment, so a test can compare the whole output as text. An
// attachment whose data has not arrived is recognized by its x-orvantide-pending header, which
// holds the announced size. The later tests go through bodies that are hard to store, and check
// both their exact bytes and the encoding chosen in the file.
constexpr char kReader[] = R"py(
import mailbox, sys, email.policy
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
for key in sorted(box.keys()):
    raw = box.get_bytes(key)
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    print("subject:", msg["subject"])
    print("from:", msg["from"])
    print("to:", msg["to"])
    print("cc:", msg["cc"])
    print("bcc:", msg["bcc"])
    print("date:", msg["date"].datetime.isoformat())
    print("body:", repr(msg.get_body(preferencelist=("plain",)).get_content()))
    for part in msg.iter_attachments():
        if part["x-orvantide-pending"]:
            print("pending:", part["x-orvantide-pending-name"], part["content-description"],
                  part["x-orvantide-pending"], part["x-orvantide-order"])
        else:
            data = part.get_content()
            print("attachment:", part.get_filename(), part["content-description"],
                  part.get_content_type(), len(data), data[:8], part["x-orvantide-order"])
)py";

// Hides the function of the same name in orv::test, so the call inside needs the test:: prefix to
// reach that one.
std::string RunPython(const TempDir& dir, const std::string& script, const std::string& argument) {
  return test::RunPython(dir.File("reader.py"), script, argument);
}

// The length is given because the data holds a NUL after "%PDF-1.4", where a plain C string would
// end after 8 bytes. The 20 bytes are the 19 written characters and the literal's closing NUL.
const std::string kPdf = std::string("%PDF-1.4\0\x01\x02\xff binary", 20);

class MaildirRoundTripTest : public MaildirTest {
 protected:
  // One complete and one pending attachment: the second announces 70000 bytes but brings no data.
  // Their order values 2 and 3 differ on purpose from the attachment numbers 0 and 1, so a mix-up
  // of the two shows.
  EntryId WriteSample() {
    return WriteMail(
        *Folder(PR_CE_IPM_INBOX_ENTRYID), "周报 weekly report",
        "你好，\n这是正文。\nLine 3 ends here\n",
        {{"报告 2008.pdf", "年度报告", 2, static_cast<std::int32_t>(kPdf.size()), kPdf},
         {"照片.jpg", "照片", 3, 70000, ""}});
  }
};

TEST_F(MaildirRoundTripTest, PythonReadsEveryPartOfAStoredMail) {
  WriteSample();
  const std::string output = RunPython(dir_, kReader, StoreRoot());
  // The PDF line shows the decoded length and the first 8 bytes, so a NUL that cuts the data short
  // would be seen here.
  EXPECT_EQ(output,
            "subject: 周报 weekly report\n"
            "from: 张三 <zhang@example.com>\n"
            "to: 李四 <li@example.com>, bob@example.com\n"
            "cc: 王五 <wang@example.cn>\n"
            "bcc: secret@example.org\n"
            "date: 2008-10-01T03:04:05+00:00\n"
            "body: '你好，\\n这是正文。\\nLine 3 ends here\\n'\n"
            "attachment: 报告 2008.pdf 年度报告 application/pdf 20 b'%PDF-1.4' 2\n"
            "pending: 照片.jpg 照片 70000 3\n");
}

TEST_F(MaildirRoundTripTest, TheStoreReadsBackEveryProperty) {
  const EntryId id = WriteSample();
  Restart();
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(id, message), S_OK);
  EXPECT_EQ(Prop(*message, PR_SUBJECT).AsText(), "周报 weekly report");
  EXPECT_EQ(Prop(*message, PR_SENDER_EMAIL_ADDRESS).AsText(), "\"张三\"<zhang@example.com>");
  // Units of 100 ns since 1601: 12867303845 s less the 11644473600 s up to 1970 is 1222830245,
  // which is 2008-10-01 03:04:05 UTC, the date Python reads above.
  EXPECT_EQ(Prop(*message, PR_MESSAGE_DELIVERY_TIME).AsTime(), 128673038450000000ull);
  EXPECT_EQ(Prop(*message, PR_MESSAGE_FLAGS).AsLong(), 0);
  EXPECT_EQ(Prop(*message, PR_MSG_STATUS).AsLong(), 0);
  EXPECT_EQ(Prop(*message, PROP_SERVICE_MAIL_ID).AsLong(), 4711);
  EXPECT_EQ(ReadStream(*message, PR_BODY), "你好，\n这是正文。\nLine 3 ends here\n");
  // Counted in UTF-8 bytes, not characters: 10 for the first line, 16 for the second and 17 for
  // the third, line ends included.
  EXPECT_EQ(Prop(*message, PROP_BODY_FULL_LENGTH).AsLong(), 43);
  EXPECT_EQ(Prop(*message, PR_PARENT_ENTRYID).AsBinary(), IdOf(*Folder(PR_CE_IPM_INBOX_ENTRYID)));

  std::unique_ptr<ITable> recipients;
  ASSERT_EQ(message->GetRecipientTable(recipients), S_OK);
  std::vector<std::string> seen;
  std::vector<PropRow> rows;
  // The end of the table is S_OK with no rows, so the status alone would not stop the loop.
  while (recipients->QueryRows(1, rows) == S_OK && !rows.empty()) {
    seen.push_back(std::to_string(rows[0][0].AsLong()) + " " + rows[0][1].AsText() + " " +
                   rows[0][2].AsText() + " " + rows[0][3].AsText());
  }
  // The columns are recipient type (1 To, 2 Cc, 3 Bcc), name, address and address type. A
  // recipient without a name leaves the name empty, hence the two spaces.
  EXPECT_EQ(seen, (std::vector<std::string>{"1 李四 li@example.com SMTP", "1  bob@example.com SMTP",
                                            "2 王五 wang@example.cn SMTP",
                                            "3  secret@example.org SMTP"}));

  std::unique_ptr<ITable> attachments;
  ASSERT_EQ(message->GetAttachmentTable(attachments), S_OK);
  // Fixes the column order that the indexes into found rely on below.
  ASSERT_EQ(attachments->SetColumns({PR_ATTACH_NUM, PR_ATTACH_FILENAME, PR_ATTACH_TRANSPORT_NAME,
                                     PR_ATTACH_SIZE, PROP_ATTACH_ORDER, PROP_ATTACH_STATUS,
                                     PR_ATTACH_METHOD}),
            S_OK);
  std::vector<PropRow> found;
  while (attachments->QueryRows(1, rows) == S_OK && !rows.empty()) found.push_back(rows[0]);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0][1].AsText(), "报告 2008.pdf");
  EXPECT_EQ(found[0][2].AsText(), "年度报告");
  EXPECT_EQ(found[0][3].AsLong(), 20);
  EXPECT_EQ(found[0][4].AsLong(), 2);
  EXPECT_EQ(found[0][5].AsLong(), ATTACH_STATUS_CLIENT);
  EXPECT_EQ(found[0][6].AsLong(), ATTACH_BY_VALUE);
  EXPECT_EQ(found[1][1].AsText(), "照片.jpg");
  EXPECT_EQ(found[1][3].AsLong(), 70000);
  EXPECT_EQ(found[1][4].AsLong(), 3);
  // A pending attachment keeps its announced size and order and differs by the
  // ATTACH_STATUS_INCOMPLETE bit.
  EXPECT_EQ(found[1][5].AsLong(), ATTACH_STATUS_CLIENT | ATTACH_STATUS_INCOMPLETE);

  std::unique_ptr<IAttach> complete, pending;
  ASSERT_EQ(message->OpenAttach(0, complete), S_OK);
  EXPECT_EQ(ReadStream(*complete, PR_ATTACH_DATA_BIN), kPdf);
  ASSERT_EQ(message->OpenAttach(1, pending), S_OK);
  EXPECT_EQ(ReadStream(*pending, PR_ATTACH_DATA_BIN), "");  // nothing has arrived yet
}

// Body bytes come back exactly: their length decides where the rest of a
// body continues.
TEST_F(MaildirRoundTripTest, BodiesKeepEveryByte) {
  // Each body is one that a mail format tends to alter: missing or foreign line ends, a NUL,
  // trailing blanks, text that looks like an encoding or a separator, and lines of 998 and 999
  // characters, on both sides of the limit for a mail line. The NUL body needs its length of 13,
  // or it would end after "nul ".
  const std::string bodies[] = {"no newline at the end",
                                "windows\r\nline\r\nends\r\n",
                                std::string("nul \0 inside\n", 13),
                                "trailing spaces   \n\n\n",
                                "中文 and \t tabs",
                                std::string(2000, 'x') + "\nlong line",
                                "中文行\n第二行 = equals\n",
                                "trailing space at the end ",
                                "lone\rcarriage return\n",
                                "From the start\n.\n=3D literal\n",
                                std::string(998, 'y') + "\n" + std::string(999, 'z') + "\n",
                                ""};
  auto inbox = Folder(PR_CE_IPM_INBOX_ENTRYID);
  std::vector<EntryId> ids;
  for (const std::string& body : bodies) ids.push_back(WriteMail(*inbox, "body", body));
  // The bodies are written first and read after one restart, so what is compared comes from a
  // newly opened store.
  Restart();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::unique_ptr<IMessage> message;
    ASSERT_EQ(store_->OpenMessage(ids[i], message), S_OK);
    EXPECT_EQ(ReadStream(*message, PR_BODY), bodies[i]) << i;
  }
}

// A text body is stored readable: as it is when its lines allow, else
// quoted-printable, never base64.
TEST_F(MaildirRoundTripTest, TextBodiesAreStoredAsTheirContentAllows) {
  struct Case {
    std::string body;
    std::string encoding;
    std::string inFile;  // a piece of the body as the file holds it
  };
  // A carriage return or a control character forces quoted-printable, and so does a missing last
  // line end: the "=" that closes the line marks the line break after it as not part of the body.
  // Chinese text by itself does not, and stays readable as 8bit.
  const Case cases[] = {
      {"plain ascii\n", "7bit", "plain ascii\n"},
      {"你好，世界\n第二行\n", "8bit", "你好，世界\n第二行\n"},
      {"windows\r\nline\r\n", "quoted-printable", "windows=0D"},
      {"你好 without a line end", "quoted-printable", "=E4=BD=A0=E5=A5=BD without a line end=\n"},
      {"bell\x07\n", "quoted-printable", "bell=07\n"}};
  auto inbox = Folder(PR_CE_IPM_INBOX_ENTRYID);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The cases share one Inbox and the store picks the file names, so the new file is found as
    // the one name that was not there before.
    const std::vector<std::string> before = Files("", "new");
    WriteMail(*inbox, "body", c.body);
    std::vector<std::string> added;
    for (const std::string& name : Files("", "new")) {
      if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
    }
    ASSERT_EQ(added.size(), 1u);
    const std::string file = ReadFile(StoreRoot() + "new/" + added[0]);
    EXPECT_NE(file.find("Content-Transfer-Encoding: " + c.encoding + "\n"), std::string::npos);
    EXPECT_NE(file.find(c.inFile), std::string::npos);
  }
}

}  // namespace
}  // namespace orv::test
