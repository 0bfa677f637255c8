// Changes reach advised sinks: the store's own (from any session of the
// process) at once, those of other programs through inotify.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

// Checks what an advised sink is told when a mail's file is renamed, copied, removed or added
// directly on disk, and when the store changes the mail through its own interface. The fixture
// writes one incomplete mail into the Inbox before a test starts to watch, so the counts that the
// tests compare do not include its creation. Tests on foreign changes touch the files, wait on a
// Watch for the notification that ends the step, and compare the list collected so far. The last
// two tests advise a sink on a MessageLoop by hand, to control when and on which thread it is
// called.
class MaildirNotificationTest : public MaildirTest {
 protected:
  MaildirNotificationTest() {
    inbox_ = Folder(PR_CE_IPM_INBOX_ENTRYID);
    inboxId_ = IdOf(*inbox_);
    mail_ = WriteMail(*inbox_, "subject", "header only", {}, 5000);
    file_ = OnlyFile("");
  }
  // Renames the mail's file the way a mail program changes its flags.
  std::string Rename(const std::string& to) {
    // The target is in the Inbox's cur/, where file names carry the flag suffix, so the first call
    // also takes the file there if it was still in new/.
    const std::string target = FolderPath("") + "cur/" + to;
    fs::rename(file_, target);
    // Later calls to Unique() and Rename() start from file_, so it has to follow the file to its
    // new name.
    file_ = target;
    return target;
  }
  // The part of the file name that stays the same when flags change: "1.M2.host:2,FS" gives
  // "1.M2.host". In a name without a colon, find() returns npos and substr() keeps the whole name.
  std::string Unique() const {
    const std::string name = fs::path(file_).filename().string();
    return name.substr(0, name.find(':'));
  }
  // The predicate copies both arguments, so it stays valid after a temporary passed as id is gone.
  static auto Is(std::uint32_t event, const EntryId& id) {
    return [event, id](const Notification& n) { return n.eventType == event && n.entryId == id; };
  }

  std::unique_ptr<IMapiFolder> inbox_;
  EntryId inboxId_;
  EntryId mail_;
  std::string file_;
};

TEST_F(MaildirNotificationTest, AFlagChangeByRenameIsAModificationOfOneProperty) {
  Watch watch(*store_);
  Rename(Unique() + ":2,F");
  // F on a mail whose body is incomplete asks for the rest, which is a bit of PR_MSG_STATUS; the
  // read state does not change, hence the single property below.
  const auto seen = watch.Until(Is(fnevObjectModified, mail_));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].parentId, inboxId_);
  EXPECT_EQ(seen[0].changedProperties, std::vector<PropTag>{PR_MSG_STATUS});
  // F stays and S is added, so this time PR_MESSAGE_FLAGS is the one property that differs.
  Rename(Unique() + ":2,FS");
  const auto more = watch.Until([&](const Notification& n) {
    return n.eventType == fnevObjectModified &&
           n.changedProperties == std::vector{PR_MESSAGE_FLAGS};
  });
  // Until() returns what has arrived since the Watch was made, not just since the last call: one
  // notification for each of the two renames.
  EXPECT_EQ(more.size(), 2u);
  // The entry ID names the same message after both renames.
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(mail_, message), S_OK);
  EXPECT_EQ(IdOf(*message), mail_);
  EXPECT_EQ(Prop(*message, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_READ);
  EXPECT_EQ(Prop(*message, PROP_SERVICE_MAIL_ID).AsLong(), 4711);
}

TEST_F(MaildirNotificationTest, AMoveByRenameIsAMoveWithTheNewParent) {
  Watch watch(*store_);
  // One rename changes both the folder and the flags. Up to the move exactly one notification may
  // arrive, so the mail is not first reported as deleted or created.
  fs::rename(file_, FolderPath(".Trash") + "cur/" + Unique() + ":2,S");
  const auto seen = watch.Until(Is(fnevObjectMoved, mail_));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].parentId, IdOf(*Folder(PR_IPM_WASTEBASKET_ENTRYID)));
  EXPECT_EQ(seen[0].oldParentId, inboxId_);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(mail_, message), S_OK);
  EXPECT_EQ(Prop(*message, PR_PARENT_ENTRYID).AsBinary(),
            IdOf(*Folder(PR_IPM_WASTEBASKET_ENTRYID)));
}

// A mail program that saves a copy elsewhere and deletes the original
// (neomutt's save, the deletion coming later) moves the message: same entry
// ID, same properties.
TEST_F(MaildirNotificationTest, ACopyAndDeleteIsAMoveOfTheSameMessage) {
  Watch watch(*store_);
  // The copy has the same bytes under another unique name, so only its content can tie it to the
  // original.
  Deliver(".Drafts", "1222830245.M9P9.neomutt:2,S", ReadFile(file_), "cur");
  const auto created =
      watch.Until([](const Notification& n) { return n.eventType == fnevObjectCreated; });
  // While the original still exists the copy counts as a new message with an entry ID of its own.
  ASSERT_EQ(created.size(), 1u);
  const EntryId copyId = created[0].entryId;
  EXPECT_NE(copyId, mail_);
  fs::remove(file_);
  const auto seen = watch.Until(Is(fnevObjectMoved, mail_));
  // The creation of the copy plus the move. A deletion of the original in between would make it
  // three and tell a client that the mail is gone.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].parentId, IdOf(*Folder(PR_CE_IPM_DRAFTS_ENTRYID)));
  EXPECT_EQ(seen[1].oldParentId, inboxId_);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(mail_, message), S_OK);
  EXPECT_EQ(Prop(*message, PROP_SERVICE_MAIL_ID).AsLong(), 4711);
  EXPECT_EQ(Prop(*message, PR_MSG_STATUS).AsLong(), MSGSTATUS_BODY_INCOMPLETE);
  // The folder lists one message under the original's ID, not a second one under the ID of the
  // copy.
  EXPECT_EQ(MessageIds(*Folder(PR_CE_IPM_DRAFTS_ENTRYID)), std::vector<EntryId>{mail_});
  // The copy's own entry ID, announced when it arrived, still opens it.
  std::unique_ptr<IMessage> copy;
  ASSERT_EQ(store_->OpenMessage(copyId, copy), S_OK);
  EXPECT_EQ(IdOf(*copy), mail_);
}

TEST_F(MaildirNotificationTest, ACopyAndDeleteWhileTheClientIsNotRunningKeepsTheMessage) {
  // With the store closed nobody watches the folders, so Start() has to recognize the move from
  // the files it finds.
  store_.reset();
  service_.reset();
  Deliver(".Sent", "1222830245.M9P9.neomutt:2,S", ReadFile(file_), "cur");
  fs::remove(file_);
  Start();
  EXPECT_EQ(MessageIds(*Folder(PR_IPM_SENTMAIL_ENTRYID)), std::vector<EntryId>{mail_});
  EXPECT_TRUE(MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID)).empty());
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(mail_, message), S_OK);
  EXPECT_EQ(Prop(*message, PROP_SERVICE_MAIL_ID).AsLong(), 4711);
}

// A copy into the Outbox was announced as mail to send when it arrived; it
// stays a message of its own when the original goes.
TEST_F(MaildirNotificationTest, ACopyIntoTheOutboxStaysAMessageOfItsOwn) {
  Watch watch(*store_);
  Deliver(".Outbox", "1222830245.M8P8.neomutt", ReadFile(file_));
  const auto arrived =
      watch.Until([](const Notification& n) { return n.eventType == fnevObjectMoved; });
  fs::remove(file_);
  const auto seen = watch.Until(Is(fnevObjectDeleted, mail_));
  // The copy's creation, its move into the Outbox, then the deletion of the original. Elsewhere
  // the last step would be a move, as in ACopyAndDeleteIsAMoveOfTheSameMessage.
  ASSERT_EQ(seen.size(), 3u);
  // arrived[1] is the move that announced the copy, so the Outbox still lists the ID a client has
  // already been given.
  EXPECT_EQ(MessageIds(*Folder(PR_IPM_OUTBOX_ENTRYID)), std::vector<EntryId>{arrived[1].entryId});
}

TEST_F(MaildirNotificationTest, AFileThatAppearsInTheOutboxIsMovedIntoTheOutbox) {
  Watch watch(*store_);
  Deliver(".Outbox", "1222830245.M3P3.sendmail", "To: a@example.com\nSubject: hi\n\nbody\n");
  const EntryId outbox = IdOf(*Folder(PR_IPM_OUTBOX_ENTRYID));
  const auto seen =
      watch.Until([](const Notification& n) { return n.eventType == fnevObjectMoved; });
  // One file yields two notifications for the same entry ID: a creation, then a move with an empty
  // old parent. A client that waits for moves into the Outbox thus also learns of mail put there
  // by another program.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].eventType, fnevObjectCreated);
  EXPECT_EQ(seen[1].parentId, outbox);
  EXPECT_TRUE(seen[1].oldParentId.empty());
  EXPECT_EQ(seen[0].entryId, seen[1].entryId);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(seen[1].entryId, message), S_OK);
  // The comparison is exact: the message is unsent and the user's own, and not marked as read.
  EXPECT_EQ(Prop(*message, PR_MESSAGE_FLAGS).AsLong(), MSGFLAG_UNSENT | MSGFLAG_FROMME);
}

TEST_F(MaildirNotificationTest, ADeletionByAnotherProgramIsADeletion) {
  Watch watch(*store_);
  fs::remove(file_);
  const auto seen = watch.Until(Is(fnevObjectDeleted, mail_));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].parentId, inboxId_);
  std::unique_ptr<IMessage> message;
  // With no copy in another folder the entry ID stops working, unlike after a move.
  EXPECT_EQ(store_->OpenMessage(mail_, message), MAPI_E_NOT_FOUND);
}

// The store's own renames are announced once, by the store, and not again
// when inotify reports them.
TEST_F(MaildirNotificationTest, OwnChangesAreAnnouncedOnce) {
  Watch watch(*store_);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(mail_, message), S_OK);
  // No SaveChanges() follows: a change of the flags takes effect, and is announced, with
  // SetProps() itself.
  ASSERT_EQ(message->SetProps({PropValue::Long(PR_MESSAGE_FLAGS, MSGFLAG_READ)}), S_OK);
  auto trash = Folder(PR_IPM_WASTEBASKET_ENTRYID);
  ASSERT_EQ(inbox_->MoveMessages({mail_}, *trash), S_OK);
  // A change by another program marks the end of what inotify reports.
  Deliver("", "1222830245.M4P4.other", "Subject: sentinel\n\nx\n");
  const auto seen =
      watch.Until([](const Notification& n) { return n.eventType == fnevObjectCreated; });
  // The store's modification and move, then the sentinel's creation. An echo of the store's
  // renames would come before the sentinel and raise the count.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].eventType, fnevObjectModified);
  EXPECT_EQ(seen[0].changedProperties, std::vector<PropTag>{PR_MESSAGE_FLAGS});
  EXPECT_EQ(seen[1].eventType, fnevObjectMoved);
  EXPECT_EQ(seen[1].parentId, IdOf(*trash));
}

TEST_F(MaildirNotificationTest, ChangesOfAnotherSessionArriveOnTheAdvisingThread) {
  MessageLoop loop;
  auto sink = std::make_shared<RecordingSink>();
  std::uint32_t connection = 0;
  ASSERT_EQ(store_->Advise(kAdviseAllObjectEvents, sink, loop, connection), S_OK);
  // The loop given to Advise() runs on this thread, so the sink has to be called here and not on
  // the thread that makes the change.
  std::thread listener([&] { loop.Run(); });

  std::unique_ptr<IMsgStore> other;
  ASSERT_EQ(OpenStoreNamed(*service_, kClientStore, other), S_OK);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(other->OpenMessage(mail_, message), S_OK);
  ASSERT_EQ(message->SetProps({PropValue::Long(
                PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE | MSGSTATUS_BODY_FETCH_REQUESTED)}),
            S_OK);
  // The change is made on one thread and delivered on another, so the test has to wait for it.
  ASSERT_TRUE(Eventually([&] { return sink->received().size() == 1; }));
  // Taken before join(), after which get_id() no longer names the thread.
  const std::thread::id listenerId = listener.get_id();
  // Run() has to return before join() can, so the loop is told to quit first.
  loop.Quit();
  listener.join();
  EXPECT_EQ(sink->threads(), std::vector<std::thread::id>{listenerId});
  EXPECT_EQ(sink->received()[0].changedProperties, std::vector<PropTag>{PR_MSG_STATUS});
  EXPECT_EQ(store_->Unadvise(connection), S_OK);
}

TEST_F(MaildirNotificationTest, NothingArrivesAfterUnadvise) {
  MessageLoop loop;
  auto sink = std::make_shared<RecordingSink>();
  std::uint32_t connection = 0;
  ASSERT_EQ(store_->Advise(kAdviseAllObjectEvents, sink, loop, connection), S_OK);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(store_->OpenMessage(mail_, message), S_OK);
  // The loop has not run yet, so a notification of this change could at most be waiting in it when
  // the sink is unadvised.
  ASSERT_EQ(message->SetProps({PropValue::Long(PROP_HANDED_TO_SERVICE, 1)}), S_OK);
  ASSERT_EQ(store_->Unadvise(connection), S_OK);
  loop.RunPending();
  EXPECT_TRUE(sink->received().empty());
  // A connection ends with its first Unadvise(); its number is then unknown.
  EXPECT_EQ(store_->Unadvise(connection), MAPI_E_NOT_FOUND);
}

}  // namespace
}  // namespace orv::test
