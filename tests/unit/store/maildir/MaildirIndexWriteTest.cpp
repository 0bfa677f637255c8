// A write the index refuses: one log line with the call and SQLite's
// message, the store's code for the caller, and the change on disk still
// announced. The index is made to refuse by a trigger that a second
// connection adds to the real database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/unit/store/maildir/MaildirFixture.h"

namespace orv::test {
namespace {

constexpr char kMovesRefused[] =
    "The store index could not be written (UpdateFolder): moves refused";

class MaildirIndexWriteTest : public MaildirTest {
 protected:
  // Adds `trigger` to the store's index through a connection of its own.
  void Refuse(const std::string& trigger) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((MailRoot() + kClientStore + ".db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int status = sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, &error);
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(status, SQLITE_OK) << message;
  }
  void RefuseMoves() {
    Refuse(
        "CREATE TRIGGER refuse BEFORE UPDATE OF folder ON message "
        "BEGIN SELECT RAISE(ABORT, 'moves refused'); END;");
  }

  std::size_t LogCount(const std::string& text) {
    const std::string log = ReadFile(dir_.File("log.txt"));
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
      ++count;
    }
    return count;
  }

  std::unique_ptr<IMapiFolder> inbox_ = Folder(PR_CE_IPM_INBOX_ENTRYID);
  std::unique_ptr<IMapiFolder> trash_ = Folder(PR_IPM_WASTEBASKET_ENTRYID);
};

TEST_F(MaildirIndexWriteTest, AMoveTheIndexRefusesIsLoggedOnceAndAnswersTheStoresCode) {
  const EntryId id = WriteMail(*inbox_, "to move", "body\n");
  RefuseMoves();
  Watch watch(*store_);

  EXPECT_EQ(inbox_->MoveMessages({id}, *trash_), MAPI_E_DISK_ERROR);

  EXPECT_EQ(LogCount(kMovesRefused), 1u);
  // The file has moved, and the move is announced.
  EXPECT_TRUE(MessageIds(*inbox_).empty());
  EXPECT_EQ(MessageIds(*trash_), std::vector<EntryId>{id});
  const auto seen = watch.Until(
      [&](const Notification& n) { return n.eventType == fnevObjectMoved && n.entryId == id; });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().eventType, fnevObjectMoved);
  EXPECT_EQ(seen.back().parentId, IdOf(*trash_));
  EXPECT_EQ(seen.back().oldParentId, IdOf(*inbox_));
}

TEST_F(MaildirIndexWriteTest, ADeletionTheIndexRefusesIsLoggedOnceAndAnswersTheStoresCode) {
  const EntryId id = WriteMail(*inbox_, "to delete", "body\n");
  Refuse(
      "CREATE TRIGGER refuse BEFORE DELETE ON message "
      "BEGIN SELECT RAISE(ABORT, 'deletions refused'); END;");
  Watch watch(*store_);

  EXPECT_EQ(inbox_->DeleteMessages({id}), MAPI_E_DISK_ERROR);

  EXPECT_EQ(LogCount("The store index could not be written (DeleteMessage): deletions refused"),
            1u);
  // The file is gone, and the deletion is announced.
  EXPECT_TRUE(MessageIds(*inbox_).empty());
  EXPECT_TRUE(AllFiles("").empty());
  const auto seen = watch.Until(
      [&](const Notification& n) { return n.eventType == fnevObjectDeleted && n.entryId == id; });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().eventType, fnevObjectDeleted);
  EXPECT_EQ(seen.back().entryId, id);
}

TEST_F(MaildirIndexWriteTest, AnotherProgramsMoveTheIndexRefusesIsLoggedOnce) {
  const EntryId id = WriteMail(*inbox_, "moved by another program", "body\n");
  RefuseMoves();
  const std::string file = OnlyFile("");
  std::filesystem::rename(
      file, FolderPath(".Trash") + "cur/" + std::filesystem::path(file).filename().string());

  EXPECT_EQ(MessageIds(*trash_), std::vector<EntryId>{id});
  EXPECT_EQ(LogCount(kMovesRefused), 1u);
}

}  // namespace
}  // namespace orv::test
