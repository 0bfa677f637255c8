/*
 * Runs the same cases on the in-memory store and on the file-based one, so that code written
 * against IPimStore can use either. Each test gets a new store in its own temporary directory from
 * the maker in its parameter, and then goes through the interface alone. The cases cover the round
 * trip of whole items, the life of an OID, and the failures for a wrong kind or a deleted item.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "pim/MemoryPimStore.h"
#include "pim/VdirPimStore.h"
#include "tests/support/TempDir.h"
#include "tests/unit/pim/PimSamples.h"

namespace orv {
namespace {

// Both stores pass the same cases.
struct StoreMaker {
  const char* name;
  // A function and not a store, because the table is built before the directory of any test
  // exists.
  std::unique_ptr<IPimStore> (*make)(const std::string& dir);
};

std::unique_ptr<IPimStore> MakeMemory(const std::string&) {
  return std::make_unique<MemoryPimStore>();
}

std::unique_ptr<IPimStore> MakeVdir(const std::string& dir) {
  // The paths are joined without a separator, so dir must end in a slash.
  auto store = std::make_unique<VdirPimStore>(dir + "pim/", dir + "pim.db");
  // SetUp turns the null into a failure, and the test body is then not run.
  if (store->Open() != S_OK) return nullptr;
  return store;
}

class PimStoreConformance : public testing::TestWithParam<StoreMaker> {
 protected:
  void SetUp() override {
    store_ = GetParam().make(dir_.path());
    ASSERT_NE(store_, nullptr);
  }
  // Declared before the store so that it is destroyed after it.
  test::TempDir dir_;
  std::unique_ptr<IPimStore> store_;
};

TEST_P(PimStoreConformance, EachKindKeepsItsItemsWithEveryField) {
  const PimItem items[] = {test::FullContact(), test::FullAppointment(), test::FullTask()};
  for (const PimItem& item : items) {
    PimOid oid = 0;
    ASSERT_EQ(store_->CreateItem(item, oid), S_OK);
    std::vector<PimOid> oids;
    ASSERT_EQ(store_->ListItems(KindOf(item), oids), S_OK);
    EXPECT_EQ(oids, std::vector<PimOid>{oid});
    PimItem read;
    ASSERT_EQ(store_->ReadItem(KindOf(item), oid, read), S_OK);
    EXPECT_TRUE(read == item) << static_cast<int>(KindOf(item));
    // An OID is valid under its own kind: reading or deleting a contact as a task must fail.
    const PimKind other = KindOf(item) == PimKind::kTasks ? PimKind::kContacts : PimKind::kTasks;
    EXPECT_EQ(store_->ReadItem(other, oid, read), E_FAIL);
    EXPECT_EQ(store_->DeleteItem(other, oid), E_FAIL);
  }
}

TEST_P(PimStoreConformance, OidsStayAndAreNeverGivenAgain) {
  PimOid first = 0, second = 0, third = 0;
  ASSERT_EQ(store_->CreateItem(PimContact{}, first), S_OK);
  ASSERT_EQ(store_->CreateItem(PimContact{}, second), S_OK);
  // The newest item is deleted on purpose: with OIDs 1 and 2, a store that took the highest one
  // left plus one would hand out 2 again.
  ASSERT_EQ(store_->DeleteItem(PimKind::kContacts, second), S_OK);
  ASSERT_EQ(store_->CreateItem(PimContact{}, third), S_OK);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  PimContact changed;
  changed.lastName = "New";
  ASSERT_EQ(store_->SaveItem(first, changed), S_OK);
  std::vector<PimOid> oids;
  // Asking for enterprise contacts lists the ordinary contacts.
  ASSERT_EQ(store_->ListItems(PimKind::kEnterpriseContacts, oids), S_OK);
  EXPECT_EQ(oids, (std::vector<PimOid>{first, third}));
  PimItem read;
  ASSERT_EQ(store_->ReadItem(PimKind::kContacts, first, read), S_OK);
  EXPECT_EQ(std::get<PimContact>(read).lastName, "New");
  EXPECT_EQ(store_->ReadItem(PimKind::kContacts, second, read), E_FAIL);
  EXPECT_EQ(store_->SaveItem(second, changed), E_FAIL);
  // Saving cannot change an item's kind: a task is refused under a contact's OID.
  EXPECT_EQ(store_->SaveItem(first, PimTask{}), E_FAIL);
  EXPECT_EQ(store_->DeleteItem(PimKind::kContacts, second), E_FAIL);
}

INSTANTIATE_TEST_SUITE_P(Stores, PimStoreConformance,
                         testing::Values(StoreMaker{"Memory", &MakeMemory},
                                         StoreMaker{"Vdir", &MakeVdir}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orv
