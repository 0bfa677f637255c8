// Outside input is bounded: oversized files are not read, names from the
// service never become paths, texts never become headers.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Hands the store an oversized file, hostile folder names and header texts with line breaks, and
// checks both the answer and what reaches the disk. The first test goes through the file system,
// the other two through the client's interfaces. Refusals must come back as error codes, while
// texts that are accepted must stay data inside the message file.
TEST_F(MaildirTest, AMessageFileOver64MiBIsNotReadAndSaysSoInTheLog) {
  const std::string tmp = FolderPath("") + "tmp/huge";
  std::ofstream(tmp) << "Subject: huge\n\n";
  // Extends the file to 65 MiB, one over the limit, without writing that much data. This happens
  // in tmp/, so the store cannot meet the file at its small size.
  ASSERT_EQ(::truncate(tmp.c_str(), 65LL * 1024 * 1024), 0);
  fs::rename(tmp, FolderPath("") + "new/1222830245.M6P6.huge");
  const std::vector<EntryId> ids = MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID));
  // The file is still listed and has an entry ID; only opening it is refused.
  ASSERT_EQ(ids.size(), 1u);
  std::unique_ptr<IMessage> message;
  EXPECT_EQ(store_->OpenMessage(ids[0], message), MAPI_E_TOO_BIG);
  EXPECT_NE(ReadFile(dir_.File("log.txt"))
                .find("A message file larger than 64 MiB is not read: " + FolderPath("") +
                      "new/1222830245.M6P6.huge"),
            std::string::npos);
}

TEST_F(MaildirTest, FolderNamesAreCheckedBeforeTheyBecomeDirectories) {
  auto inbox = Folder(PR_CE_IPM_INBOX_ENTRYID);
  std::unique_ptr<IMapiFolder> folder;
  // Slashes and leading dots could lead to other paths, a dot separates levels in Maildir folder
  // names, 256 bytes exceed the usual limit of 255 for a file name, and the byte 0xff never occurs
  // in UTF-8.
  const std::vector<std::string> refused = {
      "../evil", "a/b", ".hidden", "", "x\ny", "a.b", std::string(256, 'n'), "bad\xff"};
  for (const std::string& name : refused) {
    EXPECT_EQ(inbox->CreateFolder(name, folder), E_INVALIDARG) << name;
  }
  // A standard folder's name is taken, whereas creating an ordinary folder a second time returns
  // the existing one with the same entry ID.
  EXPECT_EQ(inbox->CreateFolder("Drafts", folder), MAPI_E_COLLISION);
  ASSERT_EQ(inbox->CreateFolder("RSS", folder), S_OK);
  const EntryId rss = IdOf(*folder);
  ASSERT_EQ(inbox->CreateFolder("RSS", folder), S_OK);
  EXPECT_EQ(IdOf(*folder), rss);
  EXPECT_TRUE(fs::is_directory(FolderPath(".RSS") + "cur"));
  EXPECT_EQ(Prop(*folder, PR_PARENT_ENTRYID).AsBinary(), IdOf(*inbox));

  // The Inbox's subfolders are its own: the other standard folders are not.
  std::unique_ptr<ITable> table;
  ASSERT_EQ(inbox->GetHierarchyTable(table), S_OK);
  std::vector<PropRow> rows;
  std::vector<std::string> names;
  while (table->QueryRows(1, rows) == S_OK && !rows.empty()) names.push_back(rows[0][1].AsText());
  EXPECT_EQ(names, std::vector<std::string>{"RSS"});
}

TEST_F(MaildirTest, AttachmentNamesAndHeaderTextsStayInsideTheMessage) {
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "Hi\r\nBcc: evil@example.com",
                               "body\n", {{"../../passwd", "a\nX-Evil: 1", 2, 4, "data"}});
  // Covers the whole temporary directory, not just the mail tree, because "../../" would lead out
  // of the folder.
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename().string().find("passwd"), std::string::npos);
  }
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(id, message), S_OK);
  // CR and LF each become a space, hence two spaces here and a single one for the lone LF in the
  // summary below.
  EXPECT_EQ(Prop(*message, PR_SUBJECT).AsText(), "Hi  Bcc: evil@example.com");
  std::unique_ptr<ITable> recipients;
  ASSERT_EQ(message->GetRecipientTable(recipients), S_OK);
  std::vector<PropRow> rows;
  int count = 0;
  while (recipients->QueryRows(1, rows) == S_OK && !rows.empty()) {
    EXPECT_NE(rows[0][2].AsText(), "evil@example.com");
    ++count;
  }
  // The four recipients that WriteMail adds; a Bcc smuggled in through the subject would make
  // five.
  EXPECT_EQ(count, 4);
  std::unique_ptr<IAttach> attach;
  ASSERT_EQ(message->OpenAttach(0, attach), S_OK);
  // The name comes back unchanged, because it is kept as text and not used as a path.
  EXPECT_EQ(Prop(*attach, PR_ATTACH_FILENAME).AsText(), "../../passwd");
  EXPECT_EQ(Prop(*attach, PR_ATTACH_TRANSPORT_NAME).AsText(), "a X-Evil: 1");
  EXPECT_EQ(ReadFile(OnlyFile("")).find("\nX-Evil"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
