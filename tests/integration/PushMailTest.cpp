// Push mail end to end: a mail handed to orvantide-service with `deliver`
// reaches the client's Maildir over real TCP through the tunnel's MESSAGE,
// the list and the fetch; flagging it in a mail program brings the rest;
// mail the store refused waits and comes at the next keep-alive.
// The Maildir is read back with Python's mailbox module.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "events/Events.h"
#include "tests/integration/ClientHarness.h"
#include "tests/integration/ServiceProcess.h"
#include "tests/support/Eventually.h"
#include "tests/support/MailSamples.h"
#include "tests/support/Occurrences.h"
#include "tests/support/RunPython.h"
#include "tests/support/TempDir.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::ClientHarness;
using test::Eventually;

// Prints each message of the Maildir the way a mail program shows it.
constexpr char kReader[] = R"py(
import mailbox, sys, email.policy, zlib
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
for key in sorted(box.keys()):
    message = box.get_message(key)
    msg = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
    print("flags:", message.get_flags())
    print("subject:", msg["subject"])
    print("from:", msg["from"])
    print("to:", msg["to"])
    print("cc:", msg["cc"])
    body = msg.get_body(preferencelist=("plain",))
    print("body:", repr(body.get_content() if body is not None else None))
    for part in msg.iter_attachments():
        if part["x-orvantide-pending"]:
            print("missing:", part["x-orvantide-pending-name"], part["x-orvantide-pending"])
        else:
            data = part.get_payload(decode=True)
            print("attachment:", part.get_filename(), part["content-description"], len(data),
                  zlib.crc32(data))
)py";

// Decimal text, as the Python script prints zlib.crc32, so attachment contents can be compared
// without printing them.
std::string Crc(const std::string& data) {
  return std::to_string(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

class PushMailTest : public ::testing::Test {
 protected:
  // Starts the service and the client with its listener in download mode
  // `download`, and registers alice_01 (push: the tunnel opens).
  void Start(std::int32_t download, test::EventRefusal refuse = nullptr) {
    ASSERT_TRUE(service_.Start());
    ASSERT_TRUE(test::WriteSiteFile(clientDir_.path(), service_.ports()));
    client_ = std::make_unique<ClientHarness>(clientDir_.path(), std::move(refuse));
    ASSERT_EQ(client_->result(), S_OK);
    client_->app().GetSettings().Lock()->sync.download = download;
    ASSERT_EQ(client_->app().GetEventReporter().PostEvent(std::make_unique<EventRegister>(
                  "alice_01", "secret", client_->screen().handle())),
              S_OK);
    ASSERT_TRUE(Eventually([&] { return client_->ScreenResults().size() == 1; }));
    ASSERT_EQ(client_->ScreenResults()[0], S_OK);
    ASSERT_TRUE(Eventually([&] { return service_.CountInLog("tunnel: open for alice_01") == 1; }));
  }

  // Ends in a slash because callers append "new" or "cur" directly.
  std::string Inbox() const { return client_->app().GetMailDirectory() + "墨隼/"; }
  // Looks in both directories since Flag moves a mail from new to cur. A Maildir's tmp is left
  // out, so a mail still being written is not counted.
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const char* sub : {"new", "cur"}) {
      for (const auto& entry : fs::directory_iterator(Inbox() + sub)) {
        files.push_back(std::string(sub) + "/" + entry.path().filename().string());
      }
    }
    return files;
  }
  // Asks for exactly one file as well as the text: when a fuller copy replaces a mail, the old one
  // must go. The count is tested first, so Python runs only when it is right.
  bool OneMessageWhose(const std::string& text) {
    return Eventually(
        [&] { return Files().size() == 1 && Read().find(text) != std::string::npos; });
  }
  std::string Read() { return test::RunPython(clientDir_.File("reader.py"), kReader, Inbox()); }
  // What a mail program does when the user flags the mail.
  void Flag() {
    // at(0) throws when there is no mail, so wait with OneMessageWhose before calling Flag.
    const std::string file = Files().at(0);
    // Cuts the name at the colon that starts the Maildir flags. Without a colon, find gives npos
    // and the whole name is kept: new/17.a becomes cur/17.a:2,F, and so does cur/17.a:2,S.
    const std::string unique =
        fs::path(file).filename().string().substr(0, fs::path(file).filename().string().find(':'));
    fs::rename(Inbox() + file, Inbox() + "cur/" + unique + ":2,F");
  }

  // A mail with a 300 KB attachment, delivered as a header and flagged.
  void FlagDeliveredPhoto() {
    ASSERT_EQ(service_.CommandWithInput(
                  {"deliver", "alice_01"},
                  test::MailWithAttachment("photos", "see the attachment", "photo.jpg", photo_)),
              0);
    ASSERT_TRUE(OneMessageWhose("missing: photo.jpg 307200")) << Read();
    Flag();
  }
  // The attachment is whole and the request met (the flag is gone).
  void ExpectWholePhoto() {
    ASSERT_TRUE(OneMessageWhose("attachment: photo.jpg")) << Read();
    EXPECT_NE(
        Read().find("attachment: photo.jpg application/octet-stream 307200 " + Crc(photo_) + "\n"),
        std::string::npos)
        << Read();
    EXPECT_TRUE(Eventually([&] { return Read().find("flags: \n") != std::string::npos; }))
        << Read();
  }

  const std::string photo_ = test::PatternBytes(300 * 1024);
  // Runs `sql` on the store's index through a connection of its own.
  void OnIndex(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((client_->app().GetMailDirectory() + "墨隼.db").c_str(), &db),
              SQLITE_OK);
    const int status = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    ASSERT_EQ(status, SQLITE_OK) << sql;
  }

  // Destroyed from the bottom up: the client stops before the service, and the directories are
  // removed last.
  test::TempDir serviceDir_;
  test::TempDir clientDir_;
  test::ServiceProcess service_{serviceDir_.path()};
  std::unique_ptr<ClientHarness> client_;
};

TEST_F(PushMailTest, ADeliveredMailArrivesWholeInTheMaildir) {
  Start(3);
  ASSERT_EQ(service_.CommandWithInput({"deliver", "alice_01"}, test::kMultipartMail), 0);
  ASSERT_TRUE(OneMessageWhose("data.bin")) << Read();
  EXPECT_EQ(Read(),
            "flags: \n"
            "subject: 会议通知\n"
            "from: 张三 <zhang@example.com>\n"
            "to: li@example.cn, \"Wang, Wu\" <wang@example.org>\n"
            "cc: boss@example.com\n"
            "body: '明天上午十点开会。'\n"
            "attachment: 议程.txt the agenda 6 " +
                Crc("agenda") +
                "\n"
                "attachment: data.bin application/octet-stream 10 " +
                Crc(std::string("\0\1\2\3\4\5\6\7\x08\x09", 10)) + "\n");
  EXPECT_EQ(client_->alerts().sounds(), 1);
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpList), 1);
  EXPECT_EQ(client_->app().GetSettings().Lock()->mailInProgress, "");
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

// Until it comes, the missing body is a marked line that says how much is
// missing and how to fetch it; it goes when the body arrives.
TEST_F(PushMailTest, HeaderOnlyMailGetsItsBodyWhenFlagged) {
  Start(1);
  client_->app().GetSettings().Lock()->language = 1;  // English
  const std::string body = "第一行\r\nthe second line, which is longer than the first\r\n";
  ASSERT_EQ(service_.CommandWithInput(
                {"deliver", "alice_01"},
                "From: bob@example.com\r\nTo: alice@example.com\r\nSubject: head first\r\n"
                "Content-Type: text/plain; charset=utf-8\r\n\r\n" +
                    body),
            0);
  ASSERT_TRUE(OneMessageWhose("subject: head first")) << Read();
  EXPECT_NE(Read().find("body: '\\n[… 1 KB more — flag this mail to download the rest]\\n'"),
            std::string::npos)
      << Read();
  Flag();
  ASSERT_TRUE(OneMessageWhose("body: '第一行\\r\\nthe second line")) << Read();
  EXPECT_NE(
      Read().find("body: '第一行\\r\\nthe second line, which is longer than the first\\r\\n'\n"),
      std::string::npos)
      << Read();
  // The request has been met: the flag is gone.
  EXPECT_TRUE(Eventually([&] { return Read().find("flags: \n") != std::string::npos; })) << Read();
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpFetch), 2);
}

TEST_F(PushMailTest, A300KilobyteAttachmentArrivesInPiecesWhenFlagged) {
  Start(2);
  ASSERT_NO_FATAL_FAILURE(FlagDeliveredPhoto());
  ASSERT_NO_FATAL_FAILURE(ExpectWholePhoto());
  // The new mail, then six pieces of at most 51200 bytes.
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpFetch), 1 + 6);
  EXPECT_EQ(client_->alerts().sounds(), 1);
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

TEST_F(PushMailTest, AnAttachmentDownloadCutByARestartGoesOnFromTheBytesHeld) {
  // The run ends before its third piece: that request never goes out.
  Start(2, [](const IEvent& event) {
    const auto* piece = dynamic_cast<const EventFetchEmailAttach*>(&event);
    return piece != nullptr && piece->position >= 2 * kAttachmentPieceBytes;
  });
  ASSERT_NO_FATAL_FAILURE(FlagDeliveredPhoto());
  // The new mail, two pieces stored, the third refused.
  ASSERT_TRUE(Eventually([&] { return client_->operations().Count(kCatMail, kOpFetch) == 4; }));

  client_.reset();  // the restart
  client_ = std::make_unique<ClientHarness>(clientDir_.path());
  ASSERT_EQ(client_->result(), S_OK);
  ASSERT_EQ(client_->app().StartService(), S_OK);
  ASSERT_NO_FATAL_FAILURE(ExpectWholePhoto());
  // The four pieces that were missing, each once.
  EXPECT_EQ(client_->operations().Count(kCatMail, kOpFetch), 4);
  EXPECT_EQ(service_.CountInLog("fault:"), 0) << service_.Log();
}

// The store refuses every new mail (its index cannot be written, as on a
// full disk): each delivered mail waits, and the service lists it only
// once. Once the store can write again, the next keep-alive brings them all.
TEST_F(PushMailTest, MailTheStoreRefusedArrivesAtTheNextKeepAlive) {
  Start(2);
  OnIndex(
      "CREATE TRIGGER refuse BEFORE INSERT ON message "
      "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;");
  for (const char* subject : {"one", "two", "three"}) {
    ASSERT_EQ(
        service_.CommandWithInput({"deliver", "alice_01"},
                                  std::string("From: bob@example.com\r\nTo: alice@example.com\r\n"
                                              "Subject: ") +
                                      subject + "\r\n\r\nbody\r\n"),
        0);
  }
  // Listed mail waits from the list answer on, so the count of waiting
  // mail reaches 3 before the last fetch is refused; and a mail that two
  // lists named before it was asked for is fetched twice: the store stays
  // refusing until all three refusals and the second fetch have run.
  ASSERT_TRUE(Eventually([&] {
    const std::string log = client_->ClientLog();
    return test::Occurrences(log, "could not be stored") >= 3 &&
           log.find("(3 waiting)") != std::string::npos && !client_->app().IsBusy();
  })) << client_->ClientLog();
  EXPECT_TRUE(Files().empty());

  OnIndex("DROP TRIGGER refuse");
  ASSERT_EQ(client_->app().GetEventReporter().PostEvent(std::make_unique<EventNoop>()), S_OK);
  ASSERT_TRUE(Eventually([&] {
    const std::string read = Read();
    return Files().size() == 3 && read.find("subject: one") != std::string::npos &&
           read.find("subject: two") != std::string::npos &&
           read.find("subject: three") != std::string::npos;
  })) << Read();
  EXPECT_NE(client_->ClientLog().find("Mails waiting to be fetched again: 3"), std::string::npos);
  EXPECT_TRUE(client_->app().GetSettings().Lock()->waitingMail.empty());
  EXPECT_EQ(client_->app().GetSettings().Lock()->mailInProgress, "");
}

}  // namespace
}  // namespace orv
