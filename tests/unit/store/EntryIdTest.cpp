/*
 * Pins down the text and binary forms of entry IDs: Base64 conversion in both directions, the
 * refusal of malformed text, the limit of twenty bytes and the layout of the IDs that MakeEntryId
 * builds.
 */
#include <gtest/gtest.h>

#include "store/EntryId.h"

namespace orv {
namespace {

TEST(EntryIdTextTest, IsStandardBase64BothWays) {
  struct Case {
    Bytes id;
    std::string text;
  };
  // The first cases cover zero, two and one padding characters. FB FF BF splits into the values
  // 62, 63, 62, 63 and so needs both + and /. The last case fixes the byte order: 01020304 and
  // 1122334455667788 appear highest byte first, followed by four zero bytes.
  const Case cases[] = {{{}, ""},
                        {{'M'}, "TQ=="},
                        {{'M', 'a'}, "TWE="},
                        {{'M', 'a', 'n'}, "TWFu"},
                        {{0xFB, 0xFF, 0xBF}, "+/+/"},
                        {MakeEntryId({MAPI_MESSAGE, 0x01020304, 0x1122334455667788ull}),
                         "TwUAAAECAwQRIjNEVWZ3iAAAAAA="}};
  for (const Case& c : cases) {
    EXPECT_EQ(EntryIdToText(c.id), c.text);
    EntryId decoded;
    ASSERT_TRUE(EntryIdFromText(c.text, decoded)) << c.text;
    EXPECT_EQ(decoded, c.id);
  }
}

TEST(EntryIdTextTest, RefusesTextThatIsNotBase64) {
  for (const char* text : {"TQ=", "T Q==", "TQ==\n", "T=Q=", "TQ=a", "T\xC3\x9Cxx", "TWFu===="}) {
    // Filled beforehand to show that a refused text leaves the output untouched.
    EntryId id{1, 2, 3};
    EXPECT_FALSE(EntryIdFromText(text, id)) << text;
    EXPECT_EQ(id, (EntryId{1, 2, 3}));
  }
}

TEST(EntryIdTextTest, KeepsAtMostTwentyBytes) {
  // The text of all 24 bytes is accepted, but only the first 20 come back.
  const Bytes longer(24, 0x41);
  EntryId id;
  ASSERT_TRUE(EntryIdFromText(EntryIdToText(longer), id));
  EXPECT_EQ(id, Bytes(20, 0x41));
}

TEST(EntryIdTest, TheStoresOwnIdsEndInFourZeroBytes) {
  const EntryId id = MakeEntryId({MAPI_FOLDER, 7, 9});
  ASSERT_EQ(id.size(), kMaxEntryIdBytes);
  EXPECT_EQ(Bytes(id.end() - 4, id.end()), Bytes(4, 0));
  EntryIdParts parts;
  ASSERT_TRUE(ParseEntryId(id, parts));
  EXPECT_EQ(parts.objectType, MAPI_FOLDER);
  EXPECT_EQ(parts.storeTag, 7u);
  EXPECT_EQ(parts.identity, 9u);
  EntryId changed = id;
  // Index 19 is the last of the four zero bytes. An ID with another value there is refused, as is
  // one that is a byte short.
  changed[19] = 1;
  EXPECT_FALSE(ParseEntryId(changed, parts));
  EXPECT_FALSE(ParseEntryId(Bytes(id.begin(), id.end() - 1), parts));
}

}  // namespace
}  // namespace orv
