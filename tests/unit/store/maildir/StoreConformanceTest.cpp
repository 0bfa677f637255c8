// Both stores behind one interface behave alike: the in-memory store that
// the mail components' tests use, and the Maildir store the client runs on.
#include <gtest/gtest.h>

#include "store/memory/MemoryService.h"
#include "tests/support/LogScope.h"
#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

// The typed suite calls Make() through the template parameter, so a kind only needs this one
// signature. The memory store keeps nothing in the directory and leaves the argument unnamed.
struct MemoryStoreKind {
  std::unique_ptr<IMessageService> Make(const TempDir&) {
    return std::make_unique<MemoryMessageService>();
  }
};

struct MaildirStoreKind {
  std::unique_ptr<IMessageService> Make(const TempDir& dir) {
    // The two strings are joined without a separator, so the mail directory lies inside the
    // temporary one only while path() ends in a slash.
    return std::make_unique<MaildirMessageService>(dir.path() + "mail/");
  }
};

template <class Kind>
class StoreConformanceTest : public ::testing::Test {
 protected:
  // Googletest's ASSERT macros return from the function and cannot be used in a constructor, so a
  // failed set-up is recorded with EXPECT and the test body still runs.
  StoreConformanceTest() {
    service_ = Kind().Make(dir_);
    EXPECT_EQ(service_->ProvisionStore(kClientStore), S_OK);
    EXPECT_EQ(OpenStoreNamed(*service_, kClientStore, store_), S_OK);
  }
  // The store is released before the service it was opened from. The body of a destructor runs
  // before the members are destroyed, so both are gone while the log scope and the directory still
  // exist.
  ~StoreConformanceTest() override {
    store_.reset();
    service_.reset();
  }
  // Creates and saves a message and returns it still open. The service number is the same 17 for
  // every message, which the tests below search for and compare; a test that makes several
  // messages cannot tell them apart by it.
  std::unique_ptr<IMessage> NewMessage(IMapiFolder& folder, const std::string& subject) {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(folder.CreateMessage(message), S_OK);
    EXPECT_EQ(message->SetProps({PropValue::Text(PR_SUBJECT, subject),
                                 PropValue::Long(PROP_SERVICE_MAIL_ID, 17)}),
              S_OK);
    EXPECT_EQ(message->SaveChanges(), S_OK);
    return message;
  }

  // The directory is declared first because log_ is initialised from its path, and members are
  // initialised in the order of their declaration.
  TempDir dir_;
  test::LogScope log_{dir_.path()};
  std::unique_ptr<IMessageService> service_;
  std::unique_ptr<IMsgStore> store_;
};

using Kinds = ::testing::Types<MemoryStoreKind, MaildirStoreKind>;
// Every TYPED_TEST below is run once for each kind. The fixture is a dependent base class there,
// which is why its members are reached through this->.
TYPED_TEST_SUITE(StoreConformanceTest, Kinds);

TYPED_TEST(StoreConformanceTest, AProvisionedStoreHasItsFoldersByRole) {
  EXPECT_EQ(Prop(*this->store_, PR_DISPLAY_NAME).AsText(), kClientStore);
  for (const PropTag role :
       {PR_CE_IPM_INBOX_ENTRYID, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_OUTBOX_ENTRYID,
        PR_IPM_SENTMAIL_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID}) {
    auto folder = OpenRole(*this->store_, role);
    ASSERT_NE(folder, nullptr) << std::hex << role;
    // The store's role property and the folder's own id must be the same bytes, as clients find a
    // folder through the former and compare it by the latter.
    EXPECT_EQ(IdOf(*folder), Prop(*this->store_, role).AsBinary());
    EXPECT_EQ(Prop(*folder, PR_OBJECT_TYPE).AsLong(), static_cast<std::int32_t>(MAPI_FOLDER));
  }
  // Provisioning again changes nothing.
  const EntryId inbox = Prop(*this->store_, PR_CE_IPM_INBOX_ENTRYID).AsBinary();
  EXPECT_EQ(this->service_->ProvisionStore(kClientStore), S_OK);
  EXPECT_EQ(Prop(*this->store_, PR_CE_IPM_INBOX_ENTRYID).AsBinary(), inbox);
}

TYPED_TEST(StoreConformanceTest, MessagesKeepTheirPropertiesAndTheirIdAcrossMoves) {
  auto inbox = OpenRole(*this->store_, PR_CE_IPM_INBOX_ENTRYID);
  auto trash = OpenRole(*this->store_, PR_IPM_WASTEBASKET_ENTRYID);
  // The message returned by NewMessage() is a temporary that is gone after this statement, so what
  // is opened by id below comes from the store and not from an object still open.
  const EntryId id = IdOf(*this->NewMessage(*inbox, "关于"));
  ASSERT_LE(id.size(), kMaxEntryIdBytes);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(this->store_->OpenMessage(id, message), S_OK);
  std::vector<PropValue> values;
  // One missing property turns the result into a warning, not a failure. The values still come in
  // the order asked for, and the missing one holds its place with a tag of type PT_ERROR that
  // carries its own property id.
  EXPECT_EQ(message->GetProps({PR_SUBJECT, PROP_SERVICE_MAIL_ID, PROP_HANDED_TO_SERVICE}, values),
            MAPI_W_ERRORS_RETURNED);
  EXPECT_EQ(values[0].AsText(), "关于");
  EXPECT_EQ(values[1].AsLong(), 17);
  EXPECT_EQ(values[2].tag(), MakePropTag(PT_ERROR, PropId(PROP_HANDED_TO_SERVICE)));
  // A value of another type than the tag's and a property the store works out itself are refused
  // with different codes. The number checked after the move is still 17, so the refused write left
  // no trace.
  EXPECT_EQ(message->SetProps({PropValue::Text(PROP_SERVICE_MAIL_ID, "wrong type")}),
            MAPI_E_INVALID_TYPE);
  EXPECT_EQ(message->SetProps({PropValue::Binary(PR_ENTRYID, {1})}), MAPI_E_COMPUTED);

  // A move keeps the id: the one taken before it opens the message afterwards, and only the parent
  // differs. The source folder then no longer deletes it, although the store still knows the id.
  ASSERT_EQ(inbox->MoveMessages({id}, *trash), S_OK);
  ASSERT_EQ(this->store_->OpenMessage(id, message), S_OK);
  EXPECT_EQ(Prop(*message, PR_PARENT_ENTRYID).AsBinary(), IdOf(*trash));
  EXPECT_EQ(Prop(*message, PROP_SERVICE_MAIL_ID).AsLong(), 17);
  EXPECT_EQ(inbox->DeleteMessages({id}), MAPI_E_NOT_FOUND);  // not there any more
  EXPECT_EQ(trash->DeleteMessages({id}), S_OK);
  EXPECT_EQ(this->store_->OpenMessage(id, message), MAPI_E_NOT_FOUND);
}

TYPED_TEST(StoreConformanceTest, AMessageIsFoundByItsServiceNumberInAnyFolder) {
  auto inbox = OpenRole(*this->store_, PR_CE_IPM_INBOX_ENTRYID);
  auto trash = OpenRole(*this->store_, PR_IPM_WASTEBASKET_ENTRYID);
  const EntryId id = IdOf(*this->NewMessage(*inbox, "numbered"));
  EntryId found;
  // The search belongs to the store and not to a folder, so the same call must find the message
  // before and after the move. The neighbouring number 18 shows that the value is compared and not
  // just the presence of the property.
  ASSERT_EQ(this->store_->FindMessage(PROP_SERVICE_MAIL_ID, 17, found), S_OK);
  EXPECT_EQ(found, id);
  EXPECT_EQ(this->store_->FindMessage(PROP_SERVICE_MAIL_ID, 18, found), MAPI_E_NOT_FOUND);
  ASSERT_EQ(inbox->MoveMessages({id}, *trash), S_OK);
  ASSERT_EQ(this->store_->FindMessage(PROP_SERVICE_MAIL_ID, 17, found), S_OK);
  EXPECT_EQ(found, id);
  ASSERT_EQ(trash->DeleteMessages({id}), S_OK);
  EXPECT_EQ(this->store_->FindMessage(PROP_SERVICE_MAIL_ID, 17, found), MAPI_E_NOT_FOUND);
}

TYPED_TEST(StoreConformanceTest, StreamsReadWriteSeekToTheEndAndCommit) {
  auto inbox = OpenRole(*this->store_, PR_CE_IPM_INBOX_ENTRYID);
  auto message = this->NewMessage(*inbox, "stream");
  std::unique_ptr<IPropertyStream> stream;
  ASSERT_EQ(WriteStream(*message, PR_BODY, "first "), S_OK);
  // This second write has to land behind the first, giving "first second" below; a write that
  // started at the beginning would leave only "second" there.
  ASSERT_EQ(WriteStream(*message, PR_BODY, "second", StreamAccess::kModify, true), S_OK);
  ASSERT_EQ(message->OpenProperty(PR_BODY, StreamAccess::kModify, stream), S_OK);
  std::size_t written = 0;
  // Write() reports success before anything is committed. Releasing the stream drops the four
  // bytes, and the SaveChanges() that follows must not bring them back.
  ASSERT_EQ(stream->Write("lost", 4, written), S_OK);  // never committed
  stream.reset();
  ASSERT_EQ(message->SaveChanges(), S_OK);
  EXPECT_EQ(ReadStream(*message, PR_BODY), "first second");
  ASSERT_EQ(message->OpenProperty(PR_BODY, StreamAccess::kRead, stream), S_OK);
  EXPECT_EQ(stream->Write("x", 1, written), E_ACCESSDENIED);
  std::uint64_t position = 0;
  // Seeking zero bytes from the end gives the length: 6 bytes of "first " and 6 of "second" make
  // 12.
  ASSERT_EQ(stream->Seek(0, SeekOrigin::kEnd, position), S_OK);
  EXPECT_EQ(position, 12u);
}

TYPED_TEST(StoreConformanceTest, RecipientsAndAttachmentsAreKeptInOrder) {
  auto outbox = OpenRole(*this->store_, PR_IPM_OUTBOX_ENTRYID);
  auto message = this->NewMessage(*outbox, "with parts");
  ASSERT_EQ(message->ModifyRecipients({{MAPI_TO, "A", "a@example.com", "SMTP"}}), S_OK);
  // A second call adds to the recipients of the first one instead of replacing them, so two rows
  // are expected below.
  ASSERT_EQ(message->ModifyRecipients({{MAPI_CC, "", "c@example.com", "SMTP"}}), S_OK);
  for (const char* name : {"one.txt", "two.txt"}) {
    std::int32_t number = -1;
    std::unique_ptr<IAttach> attach;
    ASSERT_EQ(message->CreateAttach(number, attach), S_OK);
    ASSERT_EQ(attach->SetProps({PropValue::Text(PR_ATTACH_FILENAME, name)}), S_OK);
    // The attachment object goes out of scope without a save of its own; saving the message
    // afterwards is what has to keep its name and data.
    ASSERT_EQ(WriteStream(*attach, PR_ATTACH_DATA_BIN, name), S_OK);
  }
  ASSERT_EQ(message->SaveChanges(), S_OK);
  std::unique_ptr<IMessage> again;
  ASSERT_EQ(this->store_->OpenMessage(IdOf(*message), again), S_OK);
  std::unique_ptr<ITable> table;
  ASSERT_EQ(again->GetRecipientTable(table), S_OK);
  std::vector<PropRow> rows;
  // Asking for more rows than there are is no error and gives the two that exist. Without
  // SetColumns() the recipient's type is read from column 0 and the address from column 2.
  ASSERT_EQ(table->QueryRows(10, rows), S_OK);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].AsLong(), MAPI_TO);
  EXPECT_EQ(rows[1][2].AsText(), "c@example.com");
  ASSERT_EQ(again->GetAttachmentTable(table), S_OK);
  // From here the columns follow this list: 0 is the number, 1 the file name.
  EXPECT_EQ(table->SetColumns({PR_ATTACH_NUM, PR_ATTACH_FILENAME}), S_OK);
  ASSERT_EQ(table->QueryRows(1, rows), S_OK);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].AsLong(), 0);
  EXPECT_EQ(rows[0][1].AsText(), "one.txt");
  ASSERT_EQ(table->QueryRows(1, rows), S_OK);
  EXPECT_EQ(rows[0][1].AsText(), "two.txt");
  // The end of a table is S_OK with no rows, not an error code. Loops that read row by row rely on
  // this.
  ASSERT_EQ(table->QueryRows(1, rows), S_OK);
  EXPECT_TRUE(rows.empty());
  std::unique_ptr<IAttach> attach;
  // Attachments are numbered from 0, so 1 is the second one and 2 does not exist.
  ASSERT_EQ(again->OpenAttach(1, attach), S_OK);
  EXPECT_EQ(ReadStream(*attach, PR_ATTACH_DATA_BIN), "two.txt");
  EXPECT_EQ(again->OpenAttach(2, attach), MAPI_E_NOT_FOUND);
}

TYPED_TEST(StoreConformanceTest, NotificationsDescribeEachChange) {
  auto inbox = OpenRole(*this->store_, PR_CE_IPM_INBOX_ENTRYID);
  auto sent = OpenRole(*this->store_, PR_IPM_SENTMAIL_ENTRYID);
  // The watch has to exist before the message is made, or the creation would go unseen.
  Watch watch(*this->store_);
  const EntryId id = IdOf(*this->NewMessage(*inbox, "watched"));
  const auto created =
      watch.Until([](const Notification& n) { return n.eventType == fnevObjectCreated; });
  ASSERT_FALSE(created.empty());
  EXPECT_EQ(created[0].eventType, fnevObjectCreated);
  EXPECT_EQ(created[0].parentId, IdOf(*inbox));
  EXPECT_EQ(created[0].entryId, id);

  std::unique_ptr<IMessage> message;
  ASSERT_EQ(this->store_->OpenMessage(id, message), S_OK);
  ASSERT_EQ(message->SetProps(
                {PropValue::Long(PR_MSG_STATUS, 0x20), PropValue::Long(PROP_HANDED_TO_SERVICE, 1)}),
            S_OK);
  // The value is the one already stored, so no notification may follow; the count of three changes
  // below depends on it.
  ASSERT_EQ(message->SetProps({PropValue::Long(PROP_HANDED_TO_SERVICE, 1)}), S_OK);  // no change
  ASSERT_EQ(inbox->MoveMessages({id}, *sent), S_OK);
  ASSERT_EQ(sent->DeleteMessages({id}), S_OK);
  const auto seen =
      watch.Until([](const Notification& n) { return n.eventType == fnevObjectDeleted; });
  // The second wait is taken to return what was seen from the start of the watch, so the entries
  // the first wait already returned are skipped.
  const std::vector<Notification> changes(seen.begin() + static_cast<long>(created.size()),
                                          seen.end());
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].eventType, fnevObjectModified);
  // Two properties set in one call make one notification that lists both, in the order they were
  // set.
  EXPECT_EQ(changes[0].changedProperties,
            (std::vector<PropTag>{PR_MSG_STATUS, PROP_HANDED_TO_SERVICE}));
  EXPECT_EQ(changes[1].eventType, fnevObjectMoved);
  // After a move the parent is the folder the message is now in, and the old parent the one it
  // left.
  EXPECT_EQ(changes[1].parentId, IdOf(*sent));
  EXPECT_EQ(changes[1].oldParentId, IdOf(*inbox));
  EXPECT_EQ(changes[2].eventType, fnevObjectDeleted);
  EXPECT_EQ(changes[2].parentId, IdOf(*sent));
  for (const Notification& n : changes) {
    EXPECT_EQ(n.entryId, id);
    EXPECT_EQ(n.objectType, MAPI_MESSAGE);
  }
}

TYPED_TEST(StoreConformanceTest, TablesAreReadOneRowAtATime) {
  auto drafts = OpenRole(*this->store_, PR_CE_IPM_DRAFTS_ENTRYID);
  for (const char* subject : {"a", "b", "c"}) this->NewMessage(*drafts, subject);
  std::unique_ptr<ITable> table;
  ASSERT_EQ(drafts->GetContentsTable(table), S_OK);
  ASSERT_EQ(table->SetColumns({PR_SUBJECT, PR_ENTRYID}), S_OK);
  std::vector<std::string> subjects;
  std::vector<PropRow> rows;
  // Each query continues after the row read last, and an empty result ends the loop. A query that
  // fails before the last row ends it too and shows up as missing subjects.
  while (table->QueryRows(1, rows) == S_OK && !rows.empty()) {
    ASSERT_EQ(rows.size(), 1u);
    subjects.push_back(rows[0][0].AsText());
  }
  // The rows are expected in the order in which the messages were created; no sort order is set.
  EXPECT_EQ(subjects, (std::vector<std::string>{"a", "b", "c"}));
}

TYPED_TEST(StoreConformanceTest, ALoggedOffSessionOpensNothingButItsStoresStayUsable) {
  std::unique_ptr<IMsgSession> session;
  ASSERT_EQ(this->service_->Logon(session), S_OK);
  std::unique_ptr<ITable> table;
  ASSERT_EQ(session->GetMsgStoresTable(table), S_OK);
  std::vector<PropRow> rows;
  ASSERT_EQ(table->QueryRows(1, rows), S_OK);
  ASSERT_EQ(rows.size(), 1u);
  std::unique_ptr<IMsgStore> store;
  // Column 0 of the stores table is the id that OpenMsgStore() takes. This store is opened before
  // the logoff so that it can be used after it.
  ASSERT_EQ(session->OpenMsgStore(rows[0][0].AsBinary(), store), S_OK);
  ASSERT_EQ(session->Logoff(), S_OK);
  EXPECT_EQ(session->GetMsgStoresTable(table), MAPI_E_END_OF_SESSION);
  std::unique_ptr<IMsgStore> again;
  // The id is the one that worked a moment ago, so the refusal can only come from the ended
  // session.
  EXPECT_EQ(session->OpenMsgStore(rows[0][0].AsBinary(), again), MAPI_E_END_OF_SESSION);
  EXPECT_NE(OpenRole(*store, PR_CE_IPM_INBOX_ENTRYID), nullptr);
}

TYPED_TEST(StoreConformanceTest, CreateFolderOpensTheFolderWhenItExists) {
  auto inbox = OpenRole(*this->store_, PR_CE_IPM_INBOX_ENTRYID);
  std::unique_ptr<IMapiFolder> first, second;
  ASSERT_EQ(inbox->CreateFolder("RSS", first), S_OK);
  // An existing name is no error: the call succeeds and gives the folder with the same id, so
  // callers need not look for the folder first.
  ASSERT_EQ(inbox->CreateFolder("RSS", second), S_OK);
  EXPECT_EQ(IdOf(*first), IdOf(*second));
  EXPECT_EQ(Prop(*first, PR_DISPLAY_NAME).AsText(), "RSS");
  // A slash in the name is refused rather than read as a path to a folder within a folder.
  EXPECT_EQ(inbox->CreateFolder("a/b", first), E_INVALIDARG);
}

}  // namespace
}  // namespace orv::test
