// Attachment data that arrives in pieces is appended to a file of its own;
// the message file is rewritten once, when the attachment is complete.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string RandomBytes(std::size_t size) {
  std::mt19937 random(42);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

class MaildirAttachmentTest : public MaildirTest {
 protected:
  // One piece as the attachment download appends it: open, seek to the end,
  // write, commit, then measure what is stored by reading it through.
  std::size_t AppendPiece(const EntryId& id, const std::string& piece) {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(store_->OpenMessage(id, message), S_OK);
    std::unique_ptr<IAttach> attach;
    EXPECT_EQ(message->OpenAttach(0, attach), S_OK);
    EXPECT_EQ(WriteStream(*attach, PR_ATTACH_DATA_BIN, piece, StreamAccess::kModify, true), S_OK);
    const std::size_t stored = ReadStream(*attach, PR_ATTACH_DATA_BIN).size();
    if (stored >= static_cast<std::size_t>(Prop(*attach, PR_ATTACH_SIZE).AsLong())) {
      EXPECT_EQ(attach->SetProps({PropValue::Long(PROP_ATTACH_STATUS, 0)}), S_OK);
    }
    return stored;
  }
  std::string PartsDir() const { return MailRoot() + kClientStore + ".parts/"; }
  std::size_t PartFiles() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(PartsDir()))
      ++count;
    return count;
  }
};

TEST_F(MaildirAttachmentTest, PiecesGoBesideTheMessageWhichIsRewrittenOnceWhenComplete) {
  const std::string data = RandomBytes(120000);
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "big", "body\n",
                               {{"大文件.bin", "摘要", 2, 120000, ""}});
  const std::string file = OnlyFile("");
  const ino_t before = InodeOf(file);
  const std::string original = ReadFile(file);
  EXPECT_NE(original.find("X-Orvantide-Pending: 120000"), std::string::npos) << original;

  EXPECT_EQ(AppendPiece(id, data.substr(0, 51200)), 51200u);
  EXPECT_EQ(AppendPiece(id, data.substr(51200, 51200)), 102400u);
  EXPECT_EQ(InodeOf(file), before);
  EXPECT_EQ(ReadFile(file), original);
  EXPECT_EQ(PartFiles(), 1u);

  EXPECT_EQ(AppendPiece(id, data.substr(102400)), 120000u);
  const std::string complete = OnlyFile("");
  EXPECT_NE(InodeOf(complete), before);
  EXPECT_EQ(ReadFile(complete).find("X-Orvantide-Pending"), std::string::npos);
  EXPECT_EQ(PartFiles(), 0u);

  Restart();
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(id, message), S_OK);
  std::unique_ptr<IAttach> attach;
  ASSERT_EQ(message->OpenAttach(0, attach), S_OK);
  EXPECT_EQ(ReadStream(*attach, PR_ATTACH_DATA_BIN), data);
  EXPECT_EQ(Prop(*attach, PR_ATTACH_SIZE).AsLong(), 120000);
  EXPECT_EQ(Prop(*attach, PR_ATTACH_FILENAME).AsText(), "大文件.bin");
  EXPECT_EQ(Prop(*attach, PR_ATTACH_TRANSPORT_NAME).AsText(), "摘要");
  EXPECT_EQ(Prop(*attach, PROP_ATTACH_ORDER).AsLong(), 2);
  EXPECT_EQ(Prop(*attach, PROP_ATTACH_STATUS).AsLong(), 0);
  EXPECT_EQ(ReadStream(*message, PR_BODY), "body\n");
}

TEST_F(MaildirAttachmentTest, APartOfTheDataArrivingWithTheMailWaitsForTheRest) {
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "partial", "body\n",
                               {{"half.bin", "", 2, 10, "01234"}});
  EXPECT_EQ(PartFiles(), 1u);
  EXPECT_EQ(AppendPiece(id, "56789"), 10u);
  Restart();
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(id, message), S_OK);
  std::unique_ptr<IAttach> attach;
  ASSERT_EQ(message->OpenAttach(0, attach), S_OK);
  EXPECT_EQ(ReadStream(*attach, PR_ATTACH_DATA_BIN), "0123456789");
}

TEST_F(MaildirAttachmentTest, AttachmentsAddedToAStoredMessageKeepTheOthers) {
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "more", "body\n",
                               {{"first.txt", "", 2, 5, "first"}});
  {
    std::unique_ptr<IMessage> message;
    ASSERT_EQ(store_->OpenMessage(id, message), S_OK);
    std::int32_t number = -1;
    std::unique_ptr<IAttach> attach;
    ASSERT_EQ(message->CreateAttach(number, attach), S_OK);
    EXPECT_EQ(number, 1);
    ASSERT_EQ(attach->SetProps({PropValue::Text(PR_ATTACH_FILENAME, "second.txt"),
                                PropValue::Long(PROP_ATTACH_ORDER, 3)}),
              S_OK);
    ASSERT_EQ(WriteStream(*attach, PR_ATTACH_DATA_BIN, "second"), S_OK);
  }
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(id, message), S_OK);
  std::unique_ptr<IAttach> first, second;
  ASSERT_EQ(message->OpenAttach(0, first), S_OK);
  ASSERT_EQ(message->OpenAttach(1, second), S_OK);
  EXPECT_EQ(ReadStream(*first, PR_ATTACH_DATA_BIN), "first");
  EXPECT_EQ(ReadStream(*second, PR_ATTACH_DATA_BIN), "second");
  EXPECT_EQ(Prop(*second, PROP_ATTACH_ORDER).AsLong(), 3);
  EXPECT_EQ(Prop(*second, PR_ATTACH_SIZE).AsLong(), 6);
}

}  // namespace
}  // namespace orv::test
