// The headers that thread a received mail, and its attachments' types, in
// the message file: written as a mail program reads them (Python's email
// module here), read back by the store, and kept when the file's index row
// is lost.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/support/RunPython.h"
#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

// Follows the threading headers and attachment types of a received mail through the message file.
// This script prints them as Python's email module reads them, the store gives them back as
// properties, and the last test takes the index rows away so that the file is the one source left.
// For a pending attachment the script also prints the part's text, a short note that stands in for
// the data. The closing count of defects shows whether the parser found faults in the structure of
// the message.
constexpr char kReader[] = R"py(
import mailbox, sys, email.policy
box = mailbox.Maildir(sys.argv[1], factory=None, create=False)
for key in sorted(box.keys()):
    msg = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
    for name in ("message-id", "in-reply-to", "references", "reply-to", "list-id", "list-post"):
        print(name + ":", msg[name])
    for part in msg.iter_attachments():
        if part["x-orvantide-pending"]:
            print("pending:", part["x-orvantide-pending-name"], part["x-orvantide-pending-type"],
                  part["x-orvantide-pending"], repr(part.get_content()))
        else:
            print("attachment:", part.get_filename(), part.get_content_type())
    print("defects:", len(msg.defects))
)py";

class MaildirThreadingTest : public MaildirTest {
 protected:
  // A received reply in a list thread with three attachments: one of the
  // service's type, one whose type comes from its name, one pending.
  EntryId WriteReply() {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(Folder(PR_CE_IPM_INBOX_ENTRYID)->CreateMessage(message), S_OK);
    EXPECT_EQ(
        message->SetProps(
            {PropValue::Long(PROP_SERVICE_MAIL_ID, 77), PropValue::Text(PR_SUBJECT, "Re: plan"),
             PropValue::Text(PR_INTERNET_MESSAGE_ID, "<r2@example.org>"),
             PropValue::Text(PR_IN_REPLY_TO_ID, "<r1@example.org>"),
             PropValue::Text(PR_INTERNET_REFERENCES, "<r0@example.org> <r1@example.org>"),
             PropValue::Text(PROP_REPLY_TO, "计划组 <plans@example.org>"),
             PropValue::Text(PROP_LIST_ID, "Plans <plans.example.org>"),
             PropValue::Text(PROP_LIST_POST, "<mailto:plans@example.org>")}),
        S_OK);
    EXPECT_EQ(WriteStream(*message, PR_BODY, "ok\n"), S_OK);
    // The size matches the data here and in the next call (9 and 4 bytes); the third call
    // announces 70000 bytes without data, which makes that attachment pending.
    Attach(*message, "page", "text/html", "<p>ok</p>", 9);
    Attach(*message, "plan.pdf", "", "%PDF", 4);
    Attach(*message, "photo.jpg", "", "", 70000);
    EXPECT_EQ(message->SaveChanges(), S_OK);
    // The entry ID is read after SaveChanges(), and the tests use it to open the mail again.
    return IdOf(*message);
  }
  // Leaves out what is empty: without a name, type or data the property or stream is not set at
  // all, rather than set to an empty value. Returns void because ASSERT_EQ can only be used in
  // such functions; a failure ends this call but not the test that made it.
  void Attach(IMessage& message, const std::string& name, const std::string& type,
              const std::string& data, std::int32_t size) {
    std::int32_t number = -1;
    std::unique_ptr<IAttach> attach;
    ASSERT_EQ(message.CreateAttach(number, attach), S_OK);
    std::vector<PropValue> values{PropValue::Long(PR_ATTACH_SIZE, size)};
    if (!name.empty()) values.push_back(PropValue::Text(PR_ATTACH_FILENAME, name));
    if (!type.empty()) values.push_back(PropValue::Text(PR_ATTACH_MIME_TAG, type));
    ASSERT_EQ(attach->SetProps(values), S_OK);
    if (!data.empty()) {
      ASSERT_EQ(WriteStream(*attach, PR_ATTACH_DATA_BIN, data), S_OK);
    }
  }
  std::unique_ptr<IMessage> Open(const EntryId& id) {
    std::unique_ptr<IMessage> message;
    EXPECT_EQ(store_->OpenMessage(id, message), S_OK);
    return message;
  }
};

TEST_F(MaildirThreadingTest, AMailProgramReadsTheThreadAndTheTypes) {
  WriteReply();
  // Only the first type was given; the PDF and the JPEG types come from the file names, for the
  // pending part too. The note's line end shows as \n because the script prints it with repr().
  EXPECT_EQ(test::RunPython(dir_.File("reader.py"), kReader, StoreRoot()),
            "message-id: <r2@example.org>\n"
            "in-reply-to: <r1@example.org>\n"
            "references: <r0@example.org> <r1@example.org>\n"
            "reply-to: 计划组 <plans@example.org>\n"
            "list-id: Plans <plans.example.org>\n"
            "list-post: <mailto:plans@example.org>\n"
            "attachment: page text/html\n"
            "attachment: plan.pdf application/pdf\n"
            "pending: photo.jpg image/jpeg 70000 'photo.jpg (image/jpeg, 70000 bytes)\\n'\n"
            "defects: 0\n");
}

TEST_F(MaildirThreadingTest, TheStoreReadsThemBackAndKeepsTheMessageIdItWasMadeWith) {
  const EntryId id = WriteReply();
  Restart();
  std::unique_ptr<IMessage> message = Open(id);
  EXPECT_EQ(Prop(*message, PR_INTERNET_MESSAGE_ID).AsText(), "<r2@example.org>");
  EXPECT_EQ(Prop(*message, PR_IN_REPLY_TO_ID).AsText(), "<r1@example.org>");
  EXPECT_EQ(Prop(*message, PR_INTERNET_REFERENCES).AsText(), "<r0@example.org> <r1@example.org>");
  EXPECT_EQ(Prop(*message, PROP_REPLY_TO).AsText(), "计划组 <plans@example.org>");
  EXPECT_EQ(Prop(*message, PROP_LIST_ID).AsText(), "Plans <plans.example.org>");
  EXPECT_EQ(Prop(*message, PROP_LIST_POST).AsText(), "<mailto:plans@example.org>");
  // In the order WriteReply() attached them, which is also the order of the attachment numbers
  // from 0.
  const char* types[] = {"text/html", "application/pdf", "image/jpeg"};
  for (std::int32_t number = 0; number < 3; ++number) {
    std::unique_ptr<IAttach> attach;
    ASSERT_EQ(message->OpenAttach(number, attach), S_OK);
    EXPECT_EQ(Prop(*attach, PR_ATTACH_MIME_TAG).AsText(), types[number]);
  }
  // The message ID is fixed once the mail is made: setting another is refused, and a newly opened
  // message still shows the first.
  EXPECT_EQ(message->SetProps({PropValue::Text(PR_INTERNET_MESSAGE_ID, "<other@example.org>")}),
            MAPI_E_COMPUTED);
  EXPECT_EQ(Prop(*Open(id), PR_INTERNET_MESSAGE_ID).AsText(), "<r2@example.org>");
}

// An attachment without a type the service gave (or with one that is
// none) gets the type its name stands for.
TEST_F(MaildirThreadingTest, AnAttachmentWithoutAGivenTypeGetsTheTypeOfItsName) {
  // "photo.PNG" shows that the case of the extension does not matter. An unknown extension and a
  // missing name both end at application/octet-stream.
  const std::pair<std::string, std::string> cases[] = {
      {"page.html", "text/html"},       {"notes.txt", "text/plain"},
      {"photo.PNG", "image/png"},       {"plan.pdf", "application/pdf"},
      {"a.zip", "application/zip"},     {"data.xyz123", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(Folder(PR_CE_IPM_INBOX_ENTRYID)->CreateMessage(message), S_OK);
  for (const auto& [name, type] : cases) Attach(*message, name, "", "x", 1);
  // The line break makes this value no valid type, so the attachment gets the type of ".html", and
  // the text after the break must not turn up as a header of its own.
  Attach(*message, "given.html", "text/html\nX-Evil: 1", "x", 1);
  ASSERT_EQ(message->SaveChanges(), S_OK);
  std::string expected;
  for (const auto& [name, type] : cases) {
    // Python's get_filename() returns None for a part without a name, and the script prints it as
    // that word.
    expected += "attachment: " + (name.empty() ? std::string("None") : name) + " " + type + "\n";
  }
  expected += "attachment: given.html text/html\n";
  const std::string read = test::RunPython(dir_.File("reader.py"), kReader, StoreRoot());
  // The header lines come first in the output, so the expected text is searched for, not compared
  // as a whole. Ending it with the defects line also proves that no further attachment follows.
  EXPECT_NE(read.find(expected + "defects: 0\n"), std::string::npos) << read;
  EXPECT_EQ(read.find("X-Evil"), std::string::npos) << read;
}

// A file the store wrote with the mail's own Message-ID is still its own
// when its index row is lost: its properties come back from its headers.
TEST_F(MaildirThreadingTest, AFileWithTheMailsMessageIdIsStillTheStoresOwn) {
  WriteReply();
  // The store is closed before its index is edited, and opened again only after the rows are gone.
  store_.reset();
  service_.reset();
  sqlite3* index = nullptr;
  ASSERT_EQ(sqlite3_open((MailRoot() + kClientStore + ".db").c_str(), &index), SQLITE_OK);
  // Empties the two tables but keeps them, so the store finds a valid index that knows none of the
  // files.
  ASSERT_EQ(
      sqlite3_exec(index, "DELETE FROM message; DELETE FROM prop;", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(index);
  Start();
  EntryId found;
  // The number 77 was deleted with the rows, so a match means that Start() read it back from the
  // headers of the file.
  ASSERT_EQ(store_->FindMessage(PROP_SERVICE_MAIL_ID, 77, found), S_OK);
  EXPECT_EQ(Prop(*Open(found), PR_INTERNET_MESSAGE_ID).AsText(), "<r2@example.org>");
}

}  // namespace
}  // namespace orv::test
