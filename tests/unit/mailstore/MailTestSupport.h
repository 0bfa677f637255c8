// What the mail tests share: received-mail attachments, a recording
// new-mail alert, the client account on the in-memory store with one-line
// reads of its messages, and mail the user wrote.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/Settings.h"
#include "device/IMailAlert.h"
#include "events/Events.h"
#include "events/IEventReporter.h"
#include "mailstore/ClientStore.h"
#include "mailstore/IncomingMail.h"
#include "store/memory/MemoryService.h"
#include "tests/unit/store/StoreTestSupport.h"

namespace orv::test {

// An attachment a received mail announces, with the bytes that arrived.
inline IncomingAttachment Announced(const std::string& fileName, std::int32_t order,
                                    std::int32_t length, std::optional<std::string> data = {}) {
  IncomingAttachment attachment;
  attachment.fileName = fileName;
  attachment.order = order;
  attachment.length = length;
  attachment.data = std::move(data);
  return attachment;
}

// Records the events posted from any thread.
class ThreadedReporter final : public IEventReporter {
 public:
  Result PostEvent(std::unique_ptr<IEvent> event) override {
    std::lock_guard<std::mutex> guard(mutex_);
    // The reporter takes over the event and keeps it until its own end. Nothing is removed, not
    // even by CancelEvent(), so count() can only grow.
    posted_.push_back(std::move(event));
    return S_OK;
  }
  Result CancelEvent(const IEvent*) override { return S_OK; }
  void OnOperationResult(Result) override {}
  std::size_t count() {
    std::lock_guard<std::mutex> guard(mutex_);
    return posted_.size();
  }
  // The posted event `i` as `Event` (null when it is another class).
  template <class Event>
  const Event* At(std::size_t i) {
    std::lock_guard<std::mutex> guard(mutex_);
    // The pointer stays good after the lock is released: the vector may move its unique_ptrs as it
    // grows, but the events themselves stay where they are.
    return i < posted_.size() ? dynamic_cast<const Event*>(posted_[i].get()) : nullptr;
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<IEvent>> posted_;
};

class RecordingAlert final : public IMailAlert {
 public:
  void PlayAlert(AlertRequest request) override {
    // Calls are kept as text in the order they came: a custom sound "a.wav" gives "sound custom
    // a.wav", a standard one "sound a.wav".
    Add("sound " + std::string(request.customSound ? "custom " : "") + request.soundFile);
  }
  void Vibrate() override { Add("vibrate"); }
  std::vector<std::string> calls() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Returns a copy made under the lock, so the caller can look through it while other threads
    // add calls.
    return calls_;
  }

 private:
  void Add(std::string call) {
    std::lock_guard<std::mutex> guard(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The client account on the in-memory store.
class MemoryAccount {
 public:
  MemoryAccount() { EXPECT_EQ(EnsureClientAccount(service_), S_OK); }

  MemoryMessageService& service() { return service_; }
  IMsgStore& store() {
    // The store is opened at the first use and then kept together with its session. There is no
    // lock here, so the first call should not come from two threads at once.
    if (!store_) {
      EXPECT_EQ(OpenClientStore(service_, session_, store_), S_OK);
    }
    return *store_;
  }
  std::unique_ptr<IMapiFolder> Folder(PropTag role) { return OpenRole(store(), role); }
  std::unique_ptr<IMapiFolder> RssFolder() {
    std::unique_ptr<IMapiFolder> rss;
    EXPECT_EQ(Folder(PR_CE_IPM_INBOX_ENTRYID)->CreateFolder(kRssFolderName, rss), S_OK);
    return rss;
  }
  std::unique_ptr<IMessage> Open(const EntryId& id) {
    std::unique_ptr<IMessage> message;
    // A failure is recorded but does not end the test. A test that expects the mail to be gone
    // calls OpenMessage() on the store directly.
    EXPECT_EQ(store().OpenMessage(id, message), S_OK);
    return message;
  }
  std::vector<EntryId> Inbox() { return MessageIds(*Folder(PR_CE_IPM_INBOX_ENTRYID)); }
  // The only message of the Inbox.
  std::unique_ptr<IMessage> OnlyMail() {
    const std::vector<EntryId> ids = Inbox();
    EXPECT_EQ(ids.size(), 1u);
    // An empty Inbox gives null, while with several mails the first is returned after the failed
    // expectation.
    return ids.empty() ? nullptr : Open(ids[0]);
  }

 private:
  MemoryMessageService service_;
  std::unique_ptr<IMsgSession> session_;
  // Declared after the session and the service, so that the store is released before them.
  std::unique_ptr<IMsgStore> store_;
};

inline std::vector<Recipient> RecipientsOf(IMessage& message) {
  std::vector<Recipient> recipients;
  std::unique_ptr<ITable> table;
  if (message.GetRecipientTable(table) != S_OK) return recipients;
  EXPECT_EQ(table->SetColumns({PR_RECIPIENT_TYPE, PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_ADDRTYPE}),
            S_OK);
  std::vector<PropRow> rows;
  while (table->QueryRows(1, rows) == S_OK && !rows.empty()) {
    const PropRow& row = rows[0];
    recipients.push_back({row[0].AsLong(), row[1].IsError() ? "" : row[1].AsText(), row[2].AsText(),
                          row[3].AsText()});
  }
  return recipients;
}

// The size and the data are set apart so that a test can make them disagree, such as 5 bytes
// declared as 999.
struct AttachmentSpec {
  std::string fileName;
  std::optional<std::string> data;  // none: the attachment has no data
  std::int32_t declaredSize = -1;   // -1: the data's size
};

// A mail the user wrote, unsent, saved in `folder`; returns its entry ID.
inline EntryId WrittenMail(IMapiFolder& folder, const std::vector<Recipient>& recipients,
                           const std::string& subject = "hi", const std::string& body = "text",
                           const std::vector<AttachmentSpec>& files = {}) {
  std::unique_ptr<IMessage> message;
  EXPECT_EQ(folder.CreateMessage(message), S_OK);
  // These two flags are what a draft carries. The sending tests compare against them to see
  // whether a mail is back in its unsent state.
  EXPECT_EQ(message->SetProps({PropValue::Long(PR_MESSAGE_FLAGS, MSGFLAG_FROMME | MSGFLAG_UNSENT),
                               PropValue::Text(PR_SUBJECT, subject)}),
            S_OK);
  EXPECT_EQ(message->ModifyRecipients(recipients), S_OK);
  EXPECT_EQ(WriteStream(*message, PR_BODY, body), S_OK);
  for (const AttachmentSpec& file : files) {
    std::int32_t number = 0;
    std::unique_ptr<IAttach> attach;
    EXPECT_EQ(message->CreateAttach(number, attach), S_OK);
    // An attachment without data and without a declared size is given the size 0.
    const auto size = file.declaredSize >= 0
                          ? file.declaredSize
                          : static_cast<std::int32_t>(file.data.value_or("").size());
    EXPECT_EQ(attach->SetProps({PropValue::Text(PR_ATTACH_FILENAME, file.fileName),
                                PropValue::Long(PR_ATTACH_SIZE, size)}),
              S_OK);
    // No data and empty data differ: with none the property is never written, so it can't be
    // opened, while "" writes an empty stream.
    if (file.data) {
      EXPECT_EQ(WriteStream(*attach, PR_ATTACH_DATA_BIN, *file.data), S_OK);
    }
  }
  // One save at the end covers the properties, the recipients, the body and the attachments.
  EXPECT_EQ(message->SaveChanges(), S_OK);
  return IdOf(*message);
}

inline std::unique_ptr<IAttach> Attachment(IMessage& message, std::int32_t number) {
  std::unique_ptr<IAttach> attach;
  EXPECT_EQ(message.OpenAttach(number, attach), S_OK);
  return attach;
}

}  // namespace orv::test
