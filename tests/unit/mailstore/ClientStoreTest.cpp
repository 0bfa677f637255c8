// Finding the client's store, opening its folders by role, and creating the
// account when it is missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Log.h"
#include "mailstore/ClientStore.h"
#include "mailstore/MailDirectory.h"
#include "store/maildir/MaildirService.h"
#include "store/memory/MemoryService.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/store/StoreTestSupport.h"

namespace orv {
namespace {

using test::Prop;

// Looks up the client's store in a messaging service, opens its folders through the entry ids kept
// as store properties, and has EnsureClientAccount create or repair the account. The memory
// service stands in for the disk while stores are added and folders removed; one case repeats the
// work on a Maildir service in dir_ and looks at the files. Find opens a session and searches it,
// and the store it returns is used after that session has ended. The last test turns the site's
// value into a path.
class ClientStoreTest : public ::testing::Test {
 protected:
  Result Find(std::unique_ptr<IMsgStore>& store) {
    std::unique_ptr<IMsgSession> session;
    EXPECT_EQ(OpenMessagingSession(service_, session), S_OK);
    return FindClientStore(*session, store);
  }

  // Declared before log_, which is built from its path; in the reverse order of destruction the
  // log goes before the directory.
  test::TempDir dir_;

  test::LogScope log_{dir_.path()};
  MemoryMessageService service_;
};

TEST_F(ClientStoreTest, OnlyTheExactDisplayNameIsTheClientStore) {
  // Near misses: a space or tab at either end and a mere beginning of the name. They stay in place
  // when the right store is added below, which must still be found.
  for (const char* other : {"墨隼 ", " 墨隼", "墨隼\t", "墨", "SMS"}) service_.AddStore(other);
  std::unique_ptr<IMsgStore> store;
  EXPECT_EQ(Find(store), E_STORE_LOOKUP);
  EXPECT_EQ(store, nullptr);
  service_.AddStore("墨隼");
  ASSERT_EQ(Find(store), S_OK);
  EXPECT_EQ(Prop(*store, PR_DISPLAY_NAME).AsText(), "墨隼");
}

TEST_F(ClientStoreTest, ARowWithoutADisplayNameEndsTheLookup) {
  service_.AddStore("SMS");
  service_.AddStore(std::nullopt);
  // The right store comes after the row without a name and is still not reached: the lookup ends
  // with E_FAIL, not with the E_STORE_LOOKUP of a name that is missing.
  service_.AddStore("墨隼");
  std::unique_ptr<IMsgStore> store;
  EXPECT_EQ(Find(store), E_FAIL);
  EXPECT_EQ(store, nullptr);
}

TEST_F(ClientStoreTest, NoSessionWhenTheLogonFails) {
  service_.SetLogonResult(MAPI_E_DISK_ERROR);
  std::unique_ptr<IMsgSession> session;
  // The service's own error must come back unchanged.
  EXPECT_EQ(OpenMessagingSession(service_, session), MAPI_E_DISK_ERROR);
  EXPECT_EQ(session, nullptr);
}

TEST_F(ClientStoreTest, AFolderIsOpenedByItsStoreProperty) {
  ASSERT_EQ(service_.ProvisionStore(kClientStoreName), S_OK);
  std::unique_ptr<IMsgStore> store;
  ASSERT_EQ(Find(store), S_OK);
  std::unique_ptr<IMapiFolder> outbox;
  ASSERT_EQ(OpenStoreFolder(*store, PR_IPM_OUTBOX_ENTRYID, outbox), S_OK);
  // Equal entry ids prove that this is the outbox and not just some folder that opened.
  EXPECT_EQ(Prop(*outbox, PR_ENTRYID).AsBinary(), Prop(*store, PR_IPM_OUTBOX_ENTRYID).AsBinary());
  ASSERT_TRUE(service_.RemoveRoleFolder(kClientStoreName, PR_IPM_SENTMAIL_ENTRYID));
  std::unique_ptr<IMapiFolder> sent;
  EXPECT_EQ(OpenStoreFolder(*store, PR_IPM_SENTMAIL_ENTRYID, sent), MAPI_E_NOT_FOUND);
  EXPECT_EQ(sent, nullptr);
}

TEST_F(ClientStoreTest, EnsureClientAccountCreatesTheStoreOnceWithRssAndRestoresMissingFolders) {
  service_.AddStore("SMS");
  ASSERT_EQ(EnsureClientAccount(service_), S_OK);
  std::unique_ptr<IMsgStore> store;
  ASSERT_EQ(Find(store), S_OK);
  // Kept for the comparisons below: the same id after each further call shows that the account was
  // left in place and not made anew.
  const EntryId inbox = Prop(*store, PR_CE_IPM_INBOX_ENTRYID).AsBinary();
  std::unique_ptr<IMapiFolder> folder;
  ASSERT_EQ(OpenStoreFolder(*store, PR_CE_IPM_INBOX_ENTRYID, folder), S_OK);
  std::unique_ptr<ITable> subfolders;
  ASSERT_EQ(folder->GetHierarchyTable(subfolders), S_OK);
  std::vector<PropRow> rows;
  // Asks for more rows than expected, so a surplus folder would show in the count. The size is
  // asserted before rows[0] is read.
  ASSERT_EQ(subfolders->QueryRows(10, rows), S_OK);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][1].AsText(), "RSS");
  ASSERT_EQ(EnsureClientAccount(service_), S_OK);
  EXPECT_EQ(Prop(*store, PR_CE_IPM_INBOX_ENTRYID).AsBinary(), inbox);  // not provisioned again
  ASSERT_TRUE(service_.RemoveRoleFolder(kClientStoreName, PR_IPM_WASTEBASKET_ENTRYID));
  ASSERT_EQ(EnsureClientAccount(service_), S_OK);
  std::unique_ptr<IMapiFolder> trash;
  EXPECT_EQ(OpenStoreFolder(*store, PR_IPM_WASTEBASKET_ENTRYID, trash), S_OK);
  // The repair brought back the missing folder without touching the inbox.
  EXPECT_EQ(Prop(*store, PR_CE_IPM_INBOX_ENTRYID).AsBinary(), inbox);
}

TEST_F(ClientStoreTest, OnDiskTheAccountIsAMaildirTreeWithItsIndex) {
  const std::string mail = MailDirectory(dir_.path(), SiteSettings{});
  EXPECT_EQ(mail, dir_.path() + "mail/");
  {
    // The block destroys this service before the folder is removed, so the second one has to learn
    // the state from the disk.
    MaildirMessageService maildir(mail);
    ASSERT_EQ(EnsureClientAccount(maildir), S_OK);
  }
  namespace fs = std::filesystem;
  // The empty name stands for the account's top directory, which has the same three subdirectories
  // as the folders.
  for (const char* folder : {"", ".Drafts/", ".Outbox/", ".Sent/", ".Trash/", ".RSS/"}) {
    for (const char* sub : {"cur", "new", "tmp"}) {
      EXPECT_TRUE(fs::is_directory(mail + "墨隼/" + folder + sub)) << folder << sub;
    }
  }
  EXPECT_TRUE(fs::exists(mail + "墨隼.db"));
  fs::remove_all(mail + "墨隼/.Sent");
  MaildirMessageService maildir(mail);
  ASSERT_EQ(EnsureClientAccount(maildir), S_OK);
  EXPECT_TRUE(fs::is_directory(mail + "墨隼/.Sent/cur"));
}

TEST(MailDirectoryTest, ResolvesTheSiteValue) {
  SiteSettings site;
  const char* home = std::getenv("HOME");
  // Must hold before the table is built, because a std::string cannot be made from a null pointer.
  ASSERT_NE(home, nullptr);
  const struct {
    const char* value;
    // A relative value is joined to the given directory, an absolute one stands alone, a leading ~
    // becomes HOME, and a missing final slash is added: "stores" gives /opt/orvantide/stores/.
    std::string expected;
  } cases[] = {{"mail/", "/opt/orvantide/mail/"},
               {"stores", "/opt/orvantide/stores/"},
               {"/srv/mail", "/srv/mail/"},
               {"~/Mail/", std::string(home) + "/Mail/"}};
  for (const auto& c : cases) {
    site.maildir = c.value;
    EXPECT_EQ(MailDirectory("/opt/orvantide/", site), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace orv
