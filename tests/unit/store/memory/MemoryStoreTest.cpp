// What only the in-memory store offers: the set-up calls tests use to build
// stores that are not as they should be.
#include <gtest/gtest.h>

#include "store/memory/MemoryService.h"
#include "tests/unit/store/StoreTestSupport.h"

namespace orv::test {
namespace {

TEST(MemoryStoreTest, AStoreWithoutANameHasNoDisplayNameInItsRow) {
  MemoryMessageService service;
  service.AddStore(std::nullopt);
  service.AddStore("SMS");
  std::unique_ptr<IMsgSession> session;
  ASSERT_EQ(service.Logon(session), S_OK);
  std::unique_ptr<ITable> table;
  ASSERT_EQ(session->GetMsgStoresTable(table), S_OK);
  std::vector<PropRow> rows;
  ASSERT_EQ(table->QueryRows(5, rows), S_OK);
  ASSERT_EQ(rows.size(), 2u);
  // Rows come in the order the stores were added. The name is column 1 in both, since a missing
  // value keeps its place as an error and does not shift the columns.
  EXPECT_TRUE(rows[0][1].IsError());
  EXPECT_EQ(rows[1][1].AsText(), "SMS");
}

TEST(MemoryStoreTest, ARemovedRoleFolderIsMissingFromTheStore) {
  MemoryMessageService service;
  ASSERT_EQ(service.ProvisionStore("墨隼"), S_OK);
  // The result tells whether there was a folder to remove: true here, false for the same call at
  // the end. The folder is removed before the store is opened, and the inbox has to survive it.
  EXPECT_TRUE(service.RemoveRoleFolder("墨隼", PR_IPM_SENTMAIL_ENTRYID));
  std::unique_ptr<IMsgStore> store;
  ASSERT_EQ(OpenStoreNamed(service, "墨隼", store), S_OK);
  EXPECT_TRUE(Prop(*store, PR_IPM_SENTMAIL_ENTRYID).IsError());
  EXPECT_NE(OpenRole(*store, PR_CE_IPM_INBOX_ENTRYID), nullptr);
  EXPECT_FALSE(service.RemoveRoleFolder("墨隼", PR_IPM_SENTMAIL_ENTRYID));
}

TEST(MemoryStoreTest, LogonCanBeMadeToFail) {
  MemoryMessageService service;
  // The result set here holds until another is set.
  service.SetLogonResult(E_FAIL);
  std::unique_ptr<IMsgSession> session;
  EXPECT_EQ(service.Logon(session), E_FAIL);
  service.SetLogonResult(S_OK);
  EXPECT_EQ(service.Logon(session), S_OK);
}

TEST(MemoryStoreTest, SavingCanBeMadeToFail) {
  MemoryMessageService service;
  ASSERT_EQ(service.ProvisionStore("墨隼"), S_OK);
  std::unique_ptr<IMsgStore> store;
  ASSERT_EQ(OpenStoreNamed(service, "墨隼", store), S_OK);
  std::unique_ptr<IMessage> message;
  ASSERT_EQ(OpenRole(*store, PR_CE_IPM_INBOX_ENTRYID)->CreateMessage(message), S_OK);
  // Set only after the message exists, so that just the save is affected. The same message object
  // must be able to save once the error is lifted.
  service.SetSaveResult(STG_E_MEDIUMFULL);
  EXPECT_EQ(message->SaveChanges(), STG_E_MEDIUMFULL);
  service.SetSaveResult(S_OK);
  EXPECT_EQ(message->SaveChanges(), S_OK);
}

}  // namespace
}  // namespace orv::test
