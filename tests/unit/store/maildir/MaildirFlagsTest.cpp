// The Maildir flags as the client's properties: Flagged (F) is the user's
// request for the rest of a mail, Seen (S) is read/unread, and unsent mail
// of mine is what sits in .Outbox or .Drafts without the client's flags.
#include <gtest/gtest.h>

#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Checks that one letter in a file name and the client's status properties are two views of the
// same state. Each test stores a mail, changes either the name, as a mail program would, or a
// property, as the client would, and then looks at the other side. F reads as a download request
// for the body while that is incomplete, and otherwise for each incomplete attachment; S reads as
// the read flag. The helpers look up the Inbox file again on each call and expect the Inbox to
// hold a single message.
class MaildirFlagsTest : public MaildirTest {
 protected:
  // The flags part of the only file in the Inbox.
  std::string FileFlags() const {
    const std::string name = fs::path(OnlyFile("")).filename().string();
    // "name:2,FS" gives "FS"; a name without the info part, as in new/, gives the same empty
    // result as a bare ":2,".
    const auto colon = name.find(":2,");
    return colon == std::string::npos ? "" : name.substr(colon + 3);
  }
  // Sets the flags the way a mail program does: by renaming into cur/.
  void UserSetsFlags(const std::string& flags) {
    const std::string file = OnlyFile("");
    const std::string name = fs::path(file).filename().string();
    // Cuts the name at its first colon, so the new flags replace the old ones instead of adding to
    // them. Empty flags still leave the file in cur/, ending in ":2,".
    fs::rename(file, FolderPath("") + "cur/" + name.substr(0, name.find(':')) + ":2," + flags);
  }
  std::unique_ptr<IMessage> Open(const EntryId& id) {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(store_->OpenMessage(id, message), S_OK);
    return message;
  }
  std::int32_t AttachStatus(IMessage& message, std::int32_t number) {
    std::unique_ptr<IAttach> attach;
    EXPECT_EQ(message.OpenAttach(number, attach), S_OK);
    return Prop(*attach, PROP_ATTACH_STATUS).AsLong();
  }
  EntryId HeaderOnlyMailWithAttachments() {
    // The body has 11 of 30 bytes, attachment 0 is complete with 5 of 5, and attachment 1 has none
    // of its 70000.
    return WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "header only", "first part ",
                     {{"a.txt", "", 2, 5, "hello"}, {"b.bin", "", 3, 70000, ""}}, 30);
  }
};

TEST_F(MaildirFlagsTest, FlaggingAMailWithAnIncompleteBodyAsksForTheBody) {
  const EntryId id = HeaderOnlyMailWithAttachments();
  EXPECT_EQ(Prop(*Open(id), PR_MSG_STATUS).AsLong(), MSGSTATUS_BODY_INCOMPLETE);
  UserSetsFlags("F");
  auto message = Open(id);
  EXPECT_EQ(Prop(*message, PR_MSG_STATUS).AsLong(),
            MSGSTATUS_BODY_INCOMPLETE | MSGSTATUS_REMOTE_DOWNLOAD);
  // While the body is incomplete the flag asks for the body only.
  EXPECT_EQ(AttachStatus(*message, 1), ATTACH_STATUS_CLIENT | ATTACH_STATUS_INCOMPLETE);
  // Taking F away withdraws the request, while the body stays marked as incomplete.
  UserSetsFlags("");
  EXPECT_EQ(Prop(*Open(id), PR_MSG_STATUS).AsLong(), MSGSTATUS_BODY_INCOMPLETE);
}

TEST_F(MaildirFlagsTest, TheFlagGoesWhenTheRestOfTheBodyHasArrived) {
  const EntryId id = HeaderOnlyMailWithAttachments();
  // S is set as well, to show that dropping F later leaves the other flags in place.
  UserSetsFlags("FS");
  {
    auto message = Open(id);
    // The client notes that its fetch is under way. The download bit is still part of the value,
    // so F has to stay.
    ASSERT_EQ(message->SetProps({PropValue::Long(
                  PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE | MSGSTATUS_REMOTE_DOWNLOAD |
                                     MSGSTATUS_BODY_FETCH_REQUESTED)}),
              S_OK);
    EXPECT_EQ(FileFlags(), "FS");
    // Appends to the stored part: 11 bytes plus these 19 make the announced 30.
    ASSERT_EQ(WriteStream(*message, PR_BODY, "and the rest of it.", StreamAccess::kModify, true),
              S_OK);
    // Clearing the status renames the file at once, before SaveChanges.
    ASSERT_EQ(message->SetProps({PropValue::Long(PR_MSG_STATUS, 0)}), S_OK);
    EXPECT_EQ(FileFlags(), "S");
    ASSERT_EQ(message->SaveChanges(), S_OK);
  }
  auto message = Open(id);
  EXPECT_EQ(ReadStream(*message, PR_BODY), "first part and the rest of it.");
  EXPECT_EQ(Prop(*message, PR_MSG_STATUS).AsLong(), 0);
  EXPECT_EQ(FileFlags(), "S");
}

TEST_F(MaildirFlagsTest, WithTheBodyCompleteTheFlagAsksForEachIncompleteAttachment) {
  // No full length is passed, so the 9 bytes of the body count as all of it and only b.bin is
  // incomplete.
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "complete body", "all of it",
                               {{"a.txt", "", 2, 5, "hello"}, {"b.bin", "", 3, 70000, ""}});
  UserSetsFlags("F");
  auto message = Open(id);
  EXPECT_EQ(Prop(*message, PR_MSG_STATUS).AsLong(), 0);
  EXPECT_EQ(AttachStatus(*message, 0), ATTACH_STATUS_CLIENT);
  EXPECT_EQ(AttachStatus(*message, 1),
            ATTACH_STATUS_CLIENT | ATTACH_STATUS_INCOMPLETE | ATTACH_STATUS_DOWNLOAD_WANTED);
}

TEST_F(MaildirFlagsTest, AskingForAnIncompleteAttachmentFlagsTheMessage) {
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "complete body", "all of it",
                               {{"a.txt", "", 2, 5, "hello"}, {"b.bin", "", 3, 70000, ""}});
  auto message = Open(id);
  // The order matters: the complete attachment goes first, while the name has no flag yet. The
  // other way round, F would already be set when the complete one is checked.
  for (std::int32_t number : {0, 1}) {
    std::unique_ptr<IAttach> attach;
    ASSERT_EQ(message->OpenAttach(number, attach), S_OK);
    // The new bit is added to the status just read, so that the client and incomplete bits are
    // written back unchanged.
    const std::int32_t status = Prop(*attach, PROP_ATTACH_STATUS).AsLong();
    ASSERT_EQ(attach->SetProps(
                  {PropValue::Long(PROP_ATTACH_STATUS, status | ATTACH_STATUS_DOWNLOAD_WANTED)}),
              S_OK);
    // The complete attachment asks for nothing; the incomplete one flags.
    EXPECT_EQ(FileFlags(), number == 0 ? "" : "F");
  }
  EXPECT_EQ(AttachStatus(*message, 1),
            ATTACH_STATUS_CLIENT | ATTACH_STATUS_INCOMPLETE | ATTACH_STATUS_DOWNLOAD_WANTED);
  // The bit is the flag, not a stored value: unflagging withdraws it.
  UserSetsFlags("");
  EXPECT_EQ(AttachStatus(*Open(id), 1), ATTACH_STATUS_CLIENT | ATTACH_STATUS_INCOMPLETE);
}

TEST_F(MaildirFlagsTest, TheFlagGoesWhenTheLastIncompleteAttachmentIsComplete) {
  // Both attachments start empty, with 10 and 4 bytes announced.
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "complete body", "all of it",
                               {{"b.bin", "", 2, 10, ""}, {"c.bin", "", 3, 4, ""}});
  UserSetsFlags("FS");
  for (std::int32_t number : {0, 1}) {
    // Opened anew in each round, so the second round works on what the first one saved.
    auto message = Open(id);
    std::unique_ptr<IAttach> attach;
    ASSERT_EQ(message->OpenAttach(number, attach), S_OK);
    // Tries to append to an existing data stream first and creates one only if that is refused.
    // The second call is not made after a success, so the data cannot be written twice. The texts
    // are exactly 10 and 4 bytes long, as announced.
    ASSERT_EQ(WriteStream(*attach, PR_ATTACH_DATA_BIN, number == 0 ? "0123456789" : "abcd",
                          StreamAccess::kModify, true) == S_OK ||
                  WriteStream(*attach, PR_ATTACH_DATA_BIN, number == 0 ? "0123456789" : "abcd",
                              StreamAccess::kCreateModify, true) == S_OK,
              true);
    ASSERT_EQ(attach->SetProps({PropValue::Long(PROP_ATTACH_STATUS, 0)}), S_OK);
    ASSERT_EQ(message->SaveChanges(), S_OK);
    // After the first round c.bin is still missing, so F stays; after the second nothing is left
    // to ask for and only S remains.
    EXPECT_EQ(FileFlags(), number == 0 ? "FS" : "S");
  }
}

TEST_F(MaildirFlagsTest, AFlagOnACompleteMailIsLeftAlone) {
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "complete", "all of it");
  UserSetsFlags("F");
  auto message = Open(id);
  EXPECT_EQ(Prop(*message, PR_MSG_STATUS).AsLong(), 0);
  // Nothing was incomplete, so writing status 0 finishes no download and F remains the user's own
  // mark, even though the new subject is saved too.
  ASSERT_EQ(message->SetProps(
                {PropValue::Text(PR_SUBJECT, "renamed"), PropValue::Long(PR_MSG_STATUS, 0)}),
            S_OK);
  ASSERT_EQ(message->SaveChanges(), S_OK);
  EXPECT_EQ(FileFlags(), "F");
}

TEST_F(MaildirFlagsTest, SeenIsReadAndSentMailIsStoredAsSeen) {
  const EntryId id = WriteMail(*Folder(PR_CE_IPM_INBOX_ENTRYID), "read me", "text");
  EXPECT_EQ(Files("", "new").size(), 1u);  // unread mail waits in new/
  auto message = Open(id);
  EXPECT_EQ(Prop(*message, PR_MESSAGE_FLAGS).AsLong(), 0);
  UserSetsFlags("S");
  // Read through the message opened before the rename: an open message follows its file and
  // reports the new flags.
  EXPECT_EQ(Prop(*message, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_READ);
  ASSERT_EQ(message->SetProps({PropValue::Long(PR_MESSAGE_FLAGS, 0)}), S_OK);
  EXPECT_EQ(FileFlags(), "");
  // From me and not unsent means sent mail, which is stored as seen; that is why the read flag
  // comes back although it was not written.
  ASSERT_EQ(message->SetProps({PropValue::Long(PR_MESSAGE_FLAGS, MSGFLAG_FROMME)}), S_OK);
  EXPECT_EQ(FileFlags(), "S");
  EXPECT_EQ(Prop(*message, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_FROMME | MSGFLAG_READ);
}

TEST_F(MaildirFlagsTest, MailInOutboxAndDraftsWithoutTheClientsFlagsIsUnsentMailOfMine) {
  Deliver(".Drafts", "1222830245.M1P1.neomutt:2,D", "To: a@example.com\n\ndraft\n", "cur");
  const std::vector<EntryId> drafts = MessageIds(*Folder(PR_CE_IPM_DRAFTS_ENTRYID));
  ASSERT_EQ(drafts.size(), 1u);
  auto draft = Open(drafts[0]);
  // Nothing in the file says so; the folder it lies in decides.
  EXPECT_EQ(Prop(*draft, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_UNSENT | MSGFLAG_FROMME);
  // Moved elsewhere it is an ordinary message.
  auto drafts_folder = Folder(PR_CE_IPM_DRAFTS_ENTRYID);
  auto sent = Folder(PR_IPM_SENTMAIL_ENTRYID);
  // The move keeps the entry ID, so drafts[0] still opens the message in its new folder.
  ASSERT_EQ(drafts_folder->MoveMessages(drafts, *sent), S_OK);
  EXPECT_EQ(Prop(*Open(drafts[0]), PR_MESSAGE_FLAGS).AsLong(), 0);
  // Flags the client wrote travel with the message.
  auto moved = Open(drafts[0]);
  // Written explicitly this time, so the flags belong to the message and no longer depend on the
  // folder.
  ASSERT_EQ(moved->SetProps({PropValue::Long(PR_MESSAGE_FLAGS, MSGFLAG_UNSENT | MSGFLAG_FROMME)}),
            S_OK);
  ASSERT_EQ(sent->MoveMessages(drafts, *Folder(PR_IPM_OUTBOX_ENTRYID)), S_OK);
  EXPECT_EQ(Prop(*Open(drafts[0]), PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_UNSENT | MSGFLAG_FROMME);
}

}  // namespace
}  // namespace orv::test
