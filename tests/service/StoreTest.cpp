// The store on real files: what survives reopening, what expires, and
// what a second connection (another process) sees.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "service/base/PasswordHash.h"
#include "service/base/ServiceCodes.h"
#include "service/store/Store.h"
#include "tests/support/ClockScope.h"
#include "tests/support/TempDir.h"

namespace orv::service {
namespace {

// Checks the store directly, with no service running, on database files in a temporary directory.
// SetUp opens it and AddUser supplies the users that the other records refer to. Tests of
// persistence open the same directory again, and the notice test keeps two stores open at once to
// stand for two processes. Expiry is reached by advancing clock_ past kIdleMs instead of waiting.
class StoreTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kIdleMs = 10000;

  void SetUp() override { store_ = Open(); }

  // Each call opens another connection to the same data directory; it neither closes nor replaces
  // store_ by itself.
  std::unique_ptr<Store> Open() {
    std::unique_ptr<Store> store;
    std::string error;
    EXPECT_EQ(Store::Open(dir_.path() + "data", kIdleMs, store, error), S_OK) << error;
    return store;
  }

  // Returns void because ASSERT macros need that. A failure here leaves this function only, and
  // the calling test goes on.
  void AddUser(const std::string& name) {
    UserRecord user;
    user.name = name;
    ASSERT_EQ(HashPassword("pw", 1000, user.password), S_OK);
    ASSERT_EQ(store_->users().Add(user), S_OK);
  }

  orv::test::ClockScope clock_;
  orv::test::TempDir dir_;
  // Declared last and so destroyed first: the store closes before its directory and the clock go
  // away.
  std::unique_ptr<Store> store_;
};

TEST_F(StoreTest, DataDirectoryAndDatabaseAreOwnerOnly) {
  struct stat info {};
  ASSERT_EQ(::stat((dir_.path() + "data").c_str(), &info), 0);
  // The mask removes the file type bits, leaving the permissions: all rights for the owner on the
  // directory, read and write on the database, none for group and others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir_.path() + "data/service.db").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(StoreTest, ADatabaseFromBeforeOwnedAddressesGivesTheAddressesOneUserAloneHad) {
  for (const auto& [user, address] : {std::pair{"alice_01", "Alice@163.com"},
                                      {"alice_01", "shared@126.com"},
                                      {"bobby_01", "SHARED@126.com"}}) {
    MailboxAccount account;
    account.address = address;
    ASSERT_EQ(store_->accounts().Add(user, account, 10, AddressClaim::kByUser), S_OK);
  }
  store_.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() + "data/service.db").c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "DROP TABLE owned_addresses", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  store_ = Open();
  std::string owner;
  ASSERT_EQ(store_->accounts().OwnerOf("alice@163.com", owner), S_OK);
  EXPECT_EQ(owner, "alice_01");
  EXPECT_EQ(store_->accounts().OwnerOf("shared@126.com", owner), kErrorNoSuchEntry);
  // Once only: a later claim is no gift at the next opening.
  MailboxAccount claimed;
  claimed.address = "new@126.com";
  ASSERT_EQ(store_->accounts().Add("carol_01", claimed, 10, AddressClaim::kByUser), S_OK);
  store_.reset();
  store_ = Open();
  EXPECT_EQ(store_->accounts().OwnerOf("new@126.com", owner), kErrorNoSuchEntry);
}

TEST_F(StoreTest, UsersSurviveReopening) {
  AddUser("alice_01");
  ASSERT_EQ(store_->users().SetState("alice_01", kUserDisabled), S_OK);
  store_.reset();
  store_ = Open();
  UserRecord user;
  ASSERT_EQ(store_->users().Find("alice_01", user), S_OK);
  EXPECT_EQ(user.state, kUserDisabled);
  EXPECT_TRUE(VerifyPassword("pw", user.password));
  EXPECT_FALSE(VerifyPassword("pW", user.password));
  EXPECT_EQ(store_->users().Find("bobby_01", user), E_UNKNOWN_USER);
  EXPECT_EQ(store_->users().SetState("bobby_01", kUserActive), E_UNKNOWN_USER);
}

TEST_F(StoreTest, SessionExpiresAfterTheIdleTimeAndIsPurgedOnce) {
  AddUser("alice_01");
  std::string kept;
  std::string dropped;
  ASSERT_EQ(store_->sessions().Create("alice_01", kept), S_OK);
  ASSERT_EQ(store_->sessions().Create("alice_01", dropped), S_OK);
  clock_->Advance(kIdleMs - 1);
  std::string user;
  ASSERT_EQ(store_->sessions().Resolve(kept, user), S_OK);
  EXPECT_EQ(user, "alice_01");
  clock_->Advance(1);
  std::vector<std::string> expired;
  ASSERT_EQ(store_->sessions().PurgeExpired(expired), S_OK);
  EXPECT_EQ(expired, std::vector<std::string>{Sha256Hex(dropped)});
  ASSERT_EQ(store_->sessions().PurgeExpired(expired), S_OK);
  EXPECT_TRUE(expired.empty());
  EXPECT_EQ(store_->sessions().Resolve(dropped, user), E_SESSION_INVALID);
  clock_->Advance(kIdleMs);
  EXPECT_EQ(store_->sessions().Resolve(kept, user), E_SESSION_INVALID);
}

TEST_F(StoreTest, SessionIdsAreStoredOnlyAsDigests) {
  AddUser("alice_01");
  std::string id;
  ASSERT_EQ(store_->sessions().Create("alice_01", id), S_OK);
  store_.reset();
  std::string file;
  for (const char* name : {"data/service.db", "data/service.db-wal"}) {
    FILE* in = std::fopen((dir_.path() + name).c_str(), "rb");
    if (in == nullptr) continue;
    char piece[4096];
    for (std::size_t n; (n = std::fread(piece, 1, sizeof(piece), in)) > 0;) file.append(piece, n);
    std::fclose(in);
  }
  EXPECT_EQ(file.find(id), std::string::npos);
  EXPECT_NE(file.find(Sha256Hex(id)), std::string::npos);
}

TEST_F(StoreTest, NoticeFromAnotherConnectionIsQueuedAndPending) {
  AddUser("alice_01");
  std::unique_ptr<Store> other = Open();
  ASSERT_EQ(other->notices().Notify("alice_01", "MESSAGE"), S_OK);
  ASSERT_EQ(other->notices().Notify("alice_01", "MESSAGE"), S_OK);
  std::vector<Notice> queued;
  ASSERT_EQ(store_->notices().TakeQueued(queued), S_OK);
  ASSERT_EQ(queued.size(), 2u) << "every notice is written to the tunnels";
  EXPECT_EQ(queued[0].user, "alice_01");
  EXPECT_EQ(queued[0].keyword, "MESSAGE");
  ASSERT_EQ(store_->notices().TakeQueued(queued), S_OK);
  EXPECT_TRUE(queued.empty());
  std::vector<std::string> pending;
  ASSERT_EQ(store_->notices().TakePending("alice_01", pending), S_OK);
  EXPECT_EQ(pending, std::vector<std::string>{"MESSAGE"}) << "but pending once";
}

TEST_F(StoreTest, TicketCountsOncePerUser) {
  AddUser("alice_01");
  AddUser("bobby_01");
  EXPECT_EQ(store_->tickets().Use("alice_01", "20260101000000123"), S_OK);
  EXPECT_EQ(store_->tickets().Use("alice_01", "20260101000000123"), E_ENTRY_EXISTS);
  EXPECT_EQ(store_->tickets().Use("bobby_01", "20260101000000123"), S_OK);
}

TEST_F(StoreTest, UpgradeOfferIsKeptUntilCleared) {
  UpgradeOffer offer;
  // Starts as true, so that the false below must have been written by GetUpgrade.
  bool configured = true;
  ASSERT_EQ(store_->config().GetUpgrade(offer, configured), S_OK);
  EXPECT_FALSE(configured);
  ASSERT_EQ(store_->config().SetUpgrade({"https://x/y", false}), S_OK);
  // The new store opens before the assignment closes the old one, so for a moment both are open on
  // the same files.
  store_ = Open();
  ASSERT_EQ(store_->config().GetUpgrade(offer, configured), S_OK);
  EXPECT_TRUE(configured);
  EXPECT_EQ(offer.url, "https://x/y");
  EXPECT_FALSE(offer.must);
  ASSERT_EQ(store_->config().ClearUpgrade(), S_OK);
  ASSERT_EQ(store_->config().GetUpgrade(offer, configured), S_OK);
  EXPECT_FALSE(configured);
}

TEST_F(StoreTest, UnusableDataDirectoryIsReported) {
  // A plain file stands where the directory should be. Open must fail and name the path in its
  // error text.
  const std::string file = dir_.path() + "plain-file";
  std::fclose(std::fopen(file.c_str(), "w"));
  std::unique_ptr<Store> store;
  std::string error;
  EXPECT_NE(Store::Open(file, kIdleMs, store, error), S_OK);
  EXPECT_NE(error.find(file), std::string::npos) << error;
}

}  // namespace
}  // namespace orv::service
