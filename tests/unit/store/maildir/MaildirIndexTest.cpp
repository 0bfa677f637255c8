// The index beside the tree can be lost or broken: rebuilding it from the
// tree costs status bits, never mail, and entry IDs stay the same.
#include <gtest/gtest.h>

#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Damages or removes the store's SQLite index between two runs and checks what the next run
// recovers from the message files alone. The tests store or deliver mail, call Stop, change files
// while nothing has them open, call Start and compare entry IDs and properties with those from
// before. Stop and Start are the two halves of Restart, and store_ is null between them, so
// folders and messages can be opened only after Start.
class MaildirIndexTest : public MaildirTest {
 protected:
  std::string IndexPath() const { return MailRoot() + kClientStore + ".db"; }
  void Stop() {
    store_.reset();
    service_.reset();
  }
  std::unique_ptr<IMessage> Open(const EntryId& id) {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(store_->OpenMessage(id, message), S_OK);
    return message;
  }
};

TEST_F(MaildirIndexTest, ALostIndexIsRebuiltFromTheTree) {
  // The body has 5 of 9000 bytes and the attachment none of 70000, so both incomplete marks have
  // to be recovered.
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "header only", "start",
                               {{"later.bin", "", 3, 70000, ""}}, 9000);
  {
    auto message = Open(id);
    ASSERT_EQ(message->SetProps({PropValue::Long(PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE |
                                                                    MSGSTATUS_BODY_FETCH_REQUESTED),
                                 PropValue::Long(PROP_HANDED_TO_SERVICE, 1)}),
              S_OK);
  }
  Stop();
  // SQLite's side files go with the database, since they may still hold changes not yet copied
  // into it. Removing a file that does not exist is no error.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(IndexPath() + suffix);
  Start();
  EXPECT_EQ(MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID)), std::vector<EntryId>{id});
  auto message = Open(id);
  EXPECT_EQ(Prop(*message, PR_SUBJECT).AsText(), "header only");
  EXPECT_EQ(Prop(*message, PROP_SERVICE_MAIL_ID).AsLong(), 4711);
  EXPECT_EQ(Prop(*message, PROP_BODY_FULL_LENGTH).AsLong(), 9000);
  // The incomplete mark comes back from the file; the fetch mark is lost.
  EXPECT_EQ(Prop(*message, PR_MSG_STATUS).AsLong(), MSGSTATUS_BODY_INCOMPLETE);
  // The mark was kept only in the index, so the property is now absent rather than 0.
  EXPECT_TRUE(Prop(*message, PROP_HANDED_TO_SERVICE).IsError());
  std::unique_ptr<IAttach> attach;
  ASSERT_EQ(message->OpenAttach(0, attach), S_OK);
  EXPECT_EQ(Prop(*attach, PROP_ATTACH_ORDER).AsLong(), 3);
  EXPECT_EQ(Prop(*attach, PR_ATTACH_SIZE).AsLong(), 70000);
  EXPECT_EQ(Prop(*attach, PROP_ATTACH_STATUS).AsLong(),
            ATTACH_STATUS_CLIENT | ATTACH_STATUS_INCOMPLETE);
}

TEST_F(MaildirIndexTest, ABrokenIndexIsSetAsideAndRebuilt) {
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "kept", "body");
  Stop();
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(IndexPath() + suffix);
  // A file filled with one repeated byte lacks SQLite's header, so it cannot be opened as a
  // database.
  std::ofstream(IndexPath(), std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
  Start();
  EXPECT_TRUE(fs::exists(IndexPath() + ".broken"));
  EXPECT_NE(ReadFile(dir_.File("log.txt")).find(kClientStore + std::string(".db.broken")),
            std::string::npos);
  EXPECT_EQ(MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID)), std::vector<EntryId>{id});
  EXPECT_EQ(Prop(*Open(id), PR_SUBJECT).AsText(), "kept");
}

TEST_F(MaildirIndexTest, MailOfOtherProgramsKeepsItsEntryIdAcrossRunsRenamesAndMoves) {
  Deliver(".Drafts", "1222830245.M5P5.neomutt", "To: x@example.com\n\ndraft\n");
  // Listing the folder makes the file known and yields the ID that the later runs must repeat.
  const std::vector<EntryId> ids = MessageIds(*Folder(PR_CE_IPM_DRAFTS_ENTRYID));
  ASSERT_EQ(ids.size(), 1u);
  Stop();
  // While the client is not running the user reads it and moves it.
  fs::rename(FolderPath(".Drafts") + "new/1222830245.M5P5.neomutt",
             FolderPath(".Outbox") + "cur/1222830245.M5P5.neomutt:2,S");
  Start();
  // Folder, subdirectory and flags have all changed; only the part of the name before the colon is
  // the same.
  EXPECT_EQ(MessageIds(*Folder(PR_IPM_OUTBOX_ENTRYID)), ids);
  Stop();
  // With the index gone too, the ID cannot come from a stored record and has to follow from the
  // file itself.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(IndexPath() + suffix);
  Start();
  EXPECT_EQ(MessageIds(*Folder(PR_IPM_OUTBOX_ENTRYID)), ids);
}

}  // namespace
}  // namespace orv::test
