// The address lists of received mail, table-driven.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mailstore/AddressList.h"

namespace orv {
namespace {

using List = std::vector<MailAddress>;

TEST(AddressListTest, EntriesAreNamesWithAddressesBareAddressesOrBareNames) {
  const struct {
    const char* list;
    List entries;
  } cases[] = {
      {"\"张三\" <zhang@example.com>", {{"张三", "zhang@example.com"}}},
      {"Li Si<li@example.cn>", {{"Li Si", "li@example.cn"}}},
      {"bob@example.com, 王五", {{"", "bob@example.com"}, {"王五", ""}}},
      {"  a@x.org  ,\"Quoted Only\"", {{"", "a@x.org"}, {"Quoted Only", ""}}},
      {"", {{"", ""}}},
      {"a@x.org,", {{"", "a@x.org"}, {"", ""}}},
      // A comma inside quotes belongs to the name.
      {"\"Doe, John\" <j@example.com>, k@example.com",
       {{"Doe, John", "j@example.com"}, {"", "k@example.com"}}},
      // An address without its closing bracket ends with the entry.
      {"Tom <tom@example.com", {{"Tom", "tom@example.com"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseAddressList(c.list), c.entries) << c.list;
  }
}

TEST(AddressListTest, AnEntryIsKeptUpTo1023BytesAtACharacterBoundary) {
  const std::string name(1021, 'n');
  const List entries = ParseAddressList(name + "中文");  // 1021 + 3 + 3 bytes
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, name);
  std::string many;
  for (int i = 0; i < 1500; ++i) many += "u" + std::to_string(i) + "@example.com,";
  EXPECT_EQ(ParseAddressList(many).size(), 1501u);  // every entry, and the empty one at the end
}

}  // namespace
}  // namespace orv
