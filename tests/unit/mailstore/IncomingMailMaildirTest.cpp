// The incoming-mail writer on the Maildir store: what lands on disk, and
// how complete-download mode asks for the missing attachments there.
#include <gtest/gtest.h>

#include <filesystem>

#include "mailstore/IncomingMailWriter.h"
#include "mailstore/MailListener.h"
#include "platform/Clock.h"
#include "tests/support/RunPython.h"
#include "tests/unit/mailstore/MailTestSupport.h"
#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv {
namespace {

using test::Attachment;
using test::Prop;

class IncomingMailMaildirTest : public test::MaildirTest {
 protected:
  Result Write(std::int32_t download) {
    settings_.Lock()->sync.download = download;
    settings_.Lock()->language = 1;  // English
    IncomingMailWriter writer(*service_, settings_, alert_);
    IncomingMail mail;
    mail.hasHead = true;
    mail.identity = 31;
    mail.time = "Wed, 1 Oct 2008 11:04:05 +0800";
    mail.subject = "报告";
    mail.from = "a@example.com";
    mail.to = "b@example.com";
    mail.bodyAnnounced = true;
    mail.bodyLength = 4;
    mail.body = "text";
    mail.bodyUtf8 = true;
    mail.attachments = {test::Announced("a.txt", 2, 3, "abc"), test::Announced("b.pdf", 3, 300000)};
    return writer.WriteNewMail(mail, false);
  }

  Settings settings_;
  test::RecordingAlert alert_;
};

TEST_F(IncomingMailMaildirTest, AReceivedMailIsOneMessageFileInNew) {
  ASSERT_EQ(Write(2), S_OK);
  ASSERT_EQ(Files("", "new").size(), 1u);
  const std::string file = test::ReadFile(OnlyFile(""));
  EXPECT_NE(file.find("X-Orvantide-Mail-Id: 31"), std::string::npos) << file;
  // The attachment not yet downloaded says so, with its name, type and size.
  EXPECT_NE(file.find("X-Orvantide-Pending: 300000"), std::string::npos) << file;
  EXPECT_NE(file.find("X-Orvantide-Pending-Type: application/pdf"), std::string::npos) << file;
  EXPECT_NE(file.find("The attachment \"b.pdf\" (application/pdf, 293 KB) has not been "
                      "downloaded yet: flag this mail to download it."),
            std::string::npos)
      << file;
  std::unique_ptr<IMessage> mail;
  ASSERT_EQ(store_->OpenMessage(test::MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID)).front(), mail),
            S_OK);
  EXPECT_EQ(Prop(*mail, PR_SUBJECT).AsText(), "报告");
  EXPECT_EQ(test::ReadStream(*mail, PR_BODY), "text");
  EXPECT_EQ(test::ReadStream(*Attachment(*mail, 0), PR_ATTACH_DATA_BIN), "abc");
  EXPECT_EQ(Prop(*Attachment(*mail, 1), PROP_ATTACH_STATUS).AsLong(), 0x2010000);
}

// A mail written at 00:30 in a zone eight hours ahead shows that zone when
// the service gives it as one to show, else the user's own (here one hour
// ahead of UTC).
TEST_F(IncomingMailMaildirTest, TheDateKeepsTheZoneTheServiceGivesElseTheUsersOwn) {
  ManualClock clock(FileTimeFromUnixMs(1'222'830'245'000), -60);
  SetClock(&clock);
  IncomingMailWriter writer(*service_, settings_, alert_);
  for (const bool kept : {true, false}) {
    IncomingMail mail;
    mail.hasHead = true;
    mail.identity = kept ? 41 : 42;
    mail.time = "Thu, 2 Oct 2008 00:30:00 +0800";
    mail.timeZoneKept = kept;
    mail.subject = kept ? "kept" : "local";
    EXPECT_EQ(writer.WriteNewMail(mail, false), S_OK);
  }
  SetClock(nullptr);
  std::string dates;
  for (const std::string& name : Files("", "new")) {
    const std::string file = "\n" + test::ReadFile(FolderPath("") + "new/" + name);
    const std::size_t at = file.find("\nDate: ");
    ASSERT_NE(at, std::string::npos) << file;
    dates += file.substr(at + 1, file.find('\n', at + 1) - at);
  }
  EXPECT_NE(dates.find("Date: Thu, 02 Oct 2008 00:30:00 +0800\n"), std::string::npos) << dates;
  EXPECT_NE(dates.find("Date: Wed, 01 Oct 2008 17:30:00 +0100\n"), std::string::npos) << dates;
}

// What a mail program shows of the only message of the Inbox: its body, and
// whether the message has defects.
constexpr char kBodyReader[] = R"py(
import mailbox, sys, email.policy
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
msg = email.message_from_bytes(box.get_bytes(sorted(box.keys())[0]), policy=email.policy.default)
print(repr(msg.get_body(preferencelist=("plain",)).get_content()[-60:]), len(msg.defects))
)py";

// A 31 KB body cut at 10 KB ends with a line in the program's language that
// says how much is missing; the store's body is the text alone, and the
// line goes when the rest arrives.
TEST_F(IncomingMailMaildirTest, ACutBodyEndsWithAMarkedLineUntilTheRestArrives) {
  settings_.Lock()->sync.download = 2;
  settings_.Lock()->language = 0;  // Chinese
  IncomingMailWriter writer(*service_, settings_, alert_);
  IncomingMail mail;
  mail.hasHead = true;
  mail.identity = 51;
  mail.subject = "long";
  mail.bodyAnnounced = true;
  mail.bodyLength = 31 * 1024;
  mail.body = std::string(10240, 'a');
  mail.bodyUtf8 = true;
  ASSERT_EQ(writer.WriteNewMail(mail, false), S_OK);
  const std::string reader = dir_.File("body.py");
  EXPECT_EQ(test::RunPython(reader, kBodyReader, StoreRoot()),
            "'aaaaaaaaaaaaaaaaaaaaaaaa\\n[… 还有 21 KB 未下载 — "
            "给此邮件加旗标即可下载其余部分]\\n' 0\n");
  const EntryId id = test::MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID)).front();
  {
    std::unique_ptr<IMessage> stored;
    ASSERT_EQ(store_->OpenMessage(id, stored), S_OK);
    EXPECT_EQ(test::ReadStream(*stored, PR_BODY), std::string(10240, 'a'));
  }
  ASSERT_EQ(writer.AppendBody(EntryIdToText(id), 10240, {std::string(21 * 1024, 'b'), true}), S_OK);
  EXPECT_EQ(test::RunPython(reader, kBodyReader, StoreRoot()),
            "'" + std::string(60, 'b') + "' 0\n");
}

TEST_F(IncomingMailMaildirTest, CompleteDownloadFlagsTheMailForItsMissingAttachment) {
  ASSERT_EQ(Write(3), S_OK);
  // A Maildir file carries flags in its name only under cur, so a mail that is flagged on arrival
  // is found there and not in new.
  const std::vector<std::string> files = Files("", "cur");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find(":2,F"), std::string::npos) << files[0];
  std::unique_ptr<IMessage> mail;
  ASSERT_EQ(store_->OpenMessage(test::MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID)).front(), mail),
            S_OK);
  EXPECT_EQ(Prop(*Attachment(*mail, 0), PROP_ATTACH_STATUS).AsLong(), ATTACH_STATUS_CLIENT);
  // Mode 3 adds 0x1000 to the 0x2010000 that mode 2 gives the same missing attachment; the
  // complete one keeps its plain status.
  EXPECT_EQ(Prop(*Attachment(*mail, 1), PROP_ATTACH_STATUS).AsLong(), 0x2011000);
}

// The user flags in a mail program: first the body arrives, then, flagged
// again, the missing attachment.
TEST_F(IncomingMailMaildirTest, FlaggingInAMailProgramFetchesTheBodyThenTheAttachments) {
  settings_.Lock()->sync.download = 1;
  IncomingMailWriter writer(*service_, settings_, alert_);
  IncomingMail mail;
  mail.hasHead = true;
  mail.identity = 32;
  mail.subject = "s";
  mail.bodyAnnounced = true;
  mail.bodyLength = 10;
  mail.attachments = {test::Announced("b.pdf", 2, 60000)};
  ASSERT_EQ(writer.WriteNewMail(mail, false), S_OK);
  const EntryId id = test::MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID)).front();
  test::ThreadedReporter reporter;
  MailListener listener(*service_, reporter, settings_);
  ASSERT_EQ(listener.Start(), S_OK);
  auto flag = [&](const std::string& flags) {
    const std::string file = OnlyFile("");
    const std::string name = std::filesystem::path(file).filename().string();
    std::filesystem::rename(
        file, FolderPath("") + "cur/" + name.substr(0, name.find(':')) + ":2," + flags);
  };
  flag("F");
  ASSERT_TRUE(test::Eventually([&] { return reporter.count() == 1; }));
  const auto* body = reporter.At<EventFetchEmailBody>(0);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->identity, "32");
  EXPECT_EQ(body->position, 0u);
  EXPECT_EQ(body->length, 10u);
  ASSERT_EQ(writer.AppendBody(body->entryId, body->position, {"0123456789", true}), S_OK);
  ASSERT_TRUE(
      test::Eventually([&] { return Files("", "cur")[0].find(":2,F") == std::string::npos; }));
  flag("F");
  ASSERT_TRUE(test::Eventually([&] { return reporter.count() == 2; }));
  const auto* piece = reporter.At<EventFetchEmailAttach>(1);
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->order, 2);
  EXPECT_EQ(piece->position, 0u);
  EXPECT_EQ(piece->length, 51200u);
  EXPECT_EQ(piece->progressTotal, 60000u);
  listener.Stop();
  EXPECT_EQ(reporter.count(), 2u);
}

}  // namespace
}  // namespace orv
