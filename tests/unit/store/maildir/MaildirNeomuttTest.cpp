// neomutt reads every folder the store writes: for each folder it pipes the
// decoded message to a file, which must show the subject and the body.
// Runs neomutt on a terminal made by script(1); skipped where either is not
// installed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The first message of the Maildir folder at `path`, as neomutt decodes it.
std::string NeomuttReads(const std::string& home, const std::string& path) {
  const std::string out = home + "piped.txt";
  std::filesystem::remove(out);
  std::ofstream(home + "read.sh")
      << "exec neomutt -n -F /dev/null -R -e 'set folder=\"" << path << "\" spoolfile=\"" << path
      << "\" mbox_type=Maildir charset=utf-8 pipe_decode=yes wait_key=no' -f '" << path
      << "' -e 'push \"<pipe-message>cat > " << out << "<enter><exit>\"'\n";
  const std::string command = "cd '" + home + "' && HOME='" + home +
                              "' TERM=xterm timeout 30 script -qfec 'sh read.sh' /dev/null "
                              ">/dev/null 2>&1";
  std::system(command.c_str());
  return ReadFile(out);
}

TEST_F(MaildirTest, NeomuttReadsEveryFolderTheStoreWrites) {
  if (!Installed("neomutt") || !Installed("script")) GTEST_SKIP() << "neomutt or script missing";
  std::unique_ptr<IMapiFolder> rss;
  ASSERT_EQ(Folder(PR_CE_IPM_INBOX_ENTRYID)->CreateFolder("RSS", rss), S_OK);
  const std::pair<std::string, std::unique_ptr<IMapiFolder>> folders[] = {
      {"", Folder(PR_CE_IPM_INBOX_ENTRYID)},          {".Drafts", Folder(PR_CE_IPM_DRAFTS_ENTRYID)},
      {".Outbox", Folder(PR_IPM_OUTBOX_ENTRYID)},     {".Sent", Folder(PR_IPM_SENTMAIL_ENTRYID)},
      {".Trash", Folder(PR_IPM_WASTEBASKET_ENTRYID)}, {".RSS", std::move(rss)}};
  for (const auto& [dir, folder] : folders) {
    const std::string label = dir.empty() ? "Inbox" : dir;
    WriteMail(*folder, "邮件 in " + label, "正文 of " + label + "\n",
              {{"附件.txt", "摘要", 2, 5, "12345"}, {"later.bin", "", 3, 9000, ""}});
    const std::string piped = NeomuttReads(dir_.path(), FolderPath(dir));
    EXPECT_NE(piped.find("Subject: 邮件 in " + label + "\n"), std::string::npos) << label << piped;
    EXPECT_NE(piped.find("From: 张三 <zhang@example.com>\n"), std::string::npos) << label;
    EXPECT_NE(piped.find("正文 of " + label + "\n"), std::string::npos) << label;
  }
}

// A mail that is not all there says so in neomutt: the marked line after
// the cut body, the note of the attachment still missing, and no warning.
TEST_F(MaildirTest, NeomuttShowsWhatIsMissingOfAPartialMail) {
  if (!Installed("neomutt") || !Installed("script")) GTEST_SKIP() << "neomutt or script missing";
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(Folder(PR_CE_IPM_INBOX_ENTRYID)->CreateMessage(message), S_OK);
  const std::string marker = "\n[… 21 KB more — flag this mail to download the rest]\n";
  const std::string note =
      "The attachment \"photo.jpg\" (image/jpeg, 293 KB) has not been "
      "downloaded yet: flag this mail to download it.\n";
  ASSERT_EQ(message->SetProps({PropValue::Text(PR_SUBJECT, "partial"),
                               PropValue::Long(PROP_BODY_FULL_LENGTH, 31 * 1024),
                               PropValue::Text(PROP_BODY_MARKER, marker)}),
            S_OK);
  ASSERT_EQ(WriteStream(*message, PR_BODY, "the start\n"), S_OK);
  std::int32_t number = -1;
  std::unique_ptr<IAttach> attach;
  ASSERT_EQ(message->CreateAttach(number, attach), S_OK);
  ASSERT_EQ(attach->SetProps({PropValue::Text(PR_ATTACH_FILENAME, "photo.jpg"),
                              PropValue::Long(PR_ATTACH_SIZE, 300000),
                              PropValue::Text(PROP_ATTACH_NOTE, note)}),
            S_OK);
  attach.reset();
  ASSERT_EQ(message->SaveChanges(), S_OK);
  const std::string piped = NeomuttReads(dir_.path(), FolderPath(""));
  EXPECT_NE(piped.find("the start\n" + marker), std::string::npos) << piped;
  EXPECT_NE(piped.find(note), std::string::npos) << piped;
  EXPECT_EQ(piped.find("unsupported"), std::string::npos) << piped;
  EXPECT_EQ(piped.find("not included"), std::string::npos) << piped;
}

}  // namespace
}  // namespace orv::test
