// Helpers for the store tests: reading and writing properties in one line,
// opening folders by role, and a sink that records notifications on the
// test's own message loop.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageLoop.h"
#include "store/IMessageService.h"
#include "tests/support/Eventually.h"

namespace orv::test {

inline PropValue Prop(IMapiProp& object, PropTag tag) {
  std::vector<PropValue> values;
  (void)object.GetProps({tag}, values);  // a missing value is an error value
  return values.empty() ? PropValue::Error(tag) : values.front();
}

inline PropValue Prop(IMapiFolder& folder, PropTag tag) {
  std::vector<PropValue> values;
  (void)folder.GetProps({tag}, values);  // a missing value is an error value
  return values.empty() ? PropValue::Error(tag) : values.front();
}

inline PropValue Prop(IMsgStore& store, PropTag tag) {
  std::vector<PropValue> values;
  (void)store.GetProps({tag}, values);  // a missing value is an error value
  return values.empty() ? PropValue::Error(tag) : values.front();
}

// Opens the store with this display name through a new session.
inline Result OpenStoreNamed(IMessageService& service, const std::string& name,
                             std::unique_ptr<IMsgStore>& store) {
  // Local to this call: the store handed out is used after the session has gone.
  std::unique_ptr<IMsgSession> session;
  Result result = service.Logon(session);
  std::unique_ptr<ITable> table;
  // After a failed logon there may be no session to call, so each step runs only if the one before
  // succeeded.
  if (result == S_OK) result = session->GetMsgStoresTable(table);
  if (result != S_OK) return result;
  std::vector<PropRow> rows;
  while (table->QueryRows(1, rows) == S_OK && !rows.empty()) {
    // Column 0 is the entry ID and column 1 the name. A store without a name has an error value
    // there, so the type is checked before the text is read.
    if (rows[0][1].Holds(PR_DISPLAY_NAME) && rows[0][1].AsText() == name) {
      return session->OpenMsgStore(rows[0][0].AsBinary(), store);
    }
  }
  return MAPI_E_NOT_FOUND;
}

inline std::unique_ptr<IMapiFolder> OpenRole(IMsgStore& store, PropTag role) {
  std::unique_ptr<IMapiFolder> folder;
  const PropValue id = Prop(store, role);
  if (id.Holds(role)) {
    EXPECT_EQ(store.OpenFolder(id.AsBinary(), folder), S_OK);
  }
  return folder;
}

inline EntryId IdOf(IMapiProp& message) { return Prop(message, PR_ENTRYID).AsBinary(); }
inline EntryId IdOf(IMapiFolder& folder) { return Prop(folder, PR_ENTRYID).AsBinary(); }

// The entry IDs of a folder's messages, in table order.
inline std::vector<EntryId> MessageIds(IMapiFolder& folder) {
  std::vector<EntryId> ids;
  std::unique_ptr<ITable> table;
  if (folder.GetContentsTable(table) != S_OK) return ids;
  EXPECT_EQ(table->SetColumns({PR_ENTRYID}), S_OK);
  std::vector<PropRow> rows;
  while (table->QueryRows(1, rows) == S_OK && !rows.empty()) ids.push_back(rows[0][0].AsBinary());
  return ids;
}

inline std::string ReadStream(IMapiProp& object, PropTag tag) {
  std::unique_ptr<IPropertyStream> stream;
  if (object.OpenProperty(tag, StreamAccess::kRead, stream) != S_OK) return "<none>";
  std::string data;
  char buffer[128];
  std::size_t read = 0;
  while (stream->Read(buffer, sizeof(buffer), read) == S_OK && read > 0) data.append(buffer, read);
  return data;
}

// The first step that fails decides the result and skips the rest. Commit comes last, since
// without it the written data would be dropped. To append, pass kModify along with append, as the
// default access is meant for writing a value afresh.
inline Result WriteStream(IMapiProp& object, PropTag tag, const std::string& data,
                          StreamAccess access = StreamAccess::kCreateModify, bool append = false) {
  std::unique_ptr<IPropertyStream> stream;
  Result result = object.OpenProperty(tag, access, stream);
  std::uint64_t position = 0;
  if (result == S_OK && append) result = stream->Seek(0, SeekOrigin::kEnd, position);
  std::size_t written = 0;
  if (result == S_OK) result = stream->Write(data.data(), data.size(), written);
  return result == S_OK ? stream->Commit() : result;
}

// The lock lets a test read while notifications arrive on another thread. Both vectors grow
// together, so threads()[i] is the thread that delivered received()[i]. The getters return copies,
// which stay unchanged while more arrives.
class RecordingSink final : public IAdviseSink {
 public:
  Result OnNotify(const std::vector<Notification>& notifications) override {
    std::lock_guard<std::mutex> guard(mutex_);
    for (const Notification& n : notifications) {
      received_.push_back(n);
      threads_.push_back(std::this_thread::get_id());
    }
    return S_OK;
  }
  std::vector<Notification> received() {
    std::lock_guard<std::mutex> guard(mutex_);
    return received_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> guard(mutex_);
    return threads_;
  }

 private:
  std::mutex mutex_;
  std::vector<Notification> received_;
  std::vector<std::thread::id> threads_;
};

// A sink advised on a store, delivered through a loop the test runs.
class Watch {
 public:
  explicit Watch(IMsgStore& store) : store_(store) {
    EXPECT_EQ(store.Advise(kAdviseAllObjectEvents, sink_, loop_, connection_), S_OK);
  }
  ~Watch() { EXPECT_EQ(store_.Unadvise(connection_), S_OK); }

  // Runs the loop until `count` notifications in all have arrived.
  bool WaitFor(std::size_t count) {
    // The count starts at construction, not at this call: to wait for 2 more after 3 have come,
    // ask for 5.
    return Eventually([&] {
      loop_.RunPending();
      return sink_->received().size() >= count;
    });
  }
  // Runs the loop until a notification matching `match` has arrived; returns
  // every notification that arrived before it and it.
  template <class Match>
  std::vector<Notification> Until(Match match) {
    // Each pass looks at the whole record again, so a match that arrived before this call ends the
    // wait at once. If nothing matches, the last snapshot is returned all the same, and callers
    // have to check what is in it.
    std::vector<Notification> seen;
    Eventually([&] {
      loop_.RunPending();
      seen = sink_->received();
      for (const Notification& n : seen) {
        if (match(n)) return true;
      }
      return false;
    });
    return seen;
  }
  std::vector<Notification> received() { return sink_->received(); }
  RecordingSink& sink() { return *sink_; }

 private:
  IMsgStore& store_;
  MessageLoop loop_;
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  std::uint32_t connection_ = 0;
};

}  // namespace orv::test
