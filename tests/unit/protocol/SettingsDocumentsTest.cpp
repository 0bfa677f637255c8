// The request documents of the settings family, printed compactly, against
// the exact texts the service receives, and the error report's log part.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/Log.h"
#include "events/Events.h"
#include "platform/AtomicFile.h"
#include "tests/unit/protocol/LogicTestSupport.h"

namespace orv {
namespace {

// Asks for one byte more than the declared length, so a stream that holds more than it announces
// gives a longer string and fails the comparison. With length 0 the buffer still has one byte, and
// a read of 0 or a negative result both give an empty string.
std::string PartBytes(PartRecord& part) {
  std::string bytes(part.length + 1, '\0');
  const int read = part.data->Read(bytes.data(), static_cast<int>(bytes.size()));
  bytes.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  return bytes;
}

using SettingsDocumentsTest = test::LogicTest;

TEST_F(SettingsDocumentsTest, FetchesCarryOnlyTheirType) {
  EventFetchSyncConfig sync;
  EXPECT_EQ(BuildCompact(sync),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"Configuration\"/>"
            "</request></mxml>");
  EventFetchFilter filters;
  EXPECT_EQ(BuildCompact(filters),
            "<mxml version=\"2.0\"><request operation=\"Fetch\"><type value=\"Filter\"/>"
            "</request></mxml>");
}

// Neighbouring attributes get different values, so an exchanged pair cannot go unnoticed. The
// false in userVerified is printed as 0, like the numeric fields.
TEST_F(SettingsDocumentsTest, SyncUpdateWritesTheAttributesInTheServicesOrder) {
  SyncConfig sync;
  sync.allDay = 0;
  sync.startTime = 480;
  sync.endTime = 1200;
  sync.pushType = 4;
  sync.filterType = 2;
  sync.workingDays = 62;
  sync.validTime = 3;
  sync.accountLimit = 5;
  sync.spacing = 7;
  sync.userVerified = false;
  sync.download = 3;
  EventUpdateSyncConfig event(sync);
  EXPECT_EQ(BuildCompact(event),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"Configuration\">"
            "<configuration allday=\"0\" starttime=\"480\" endtime=\"1200\" pushtype=\"4\" "
            "filtertype=\"2\" weekday=\"62\" validtime=\"3\" accountlimit=\"5\" spacing=\"7\" "
            "userverified=\"0\" download=\"3\"/></type></request></mxml>");
}

TEST_F(SettingsDocumentsTest, FilterChanges) {
  // A new filter has no identity yet: the empty string is left out of the element instead of being
  // sent as an empty attribute.
  EventCreateFilter create(SenderFilter{"", 1, "spam@example.org"});
  EXPECT_EQ(BuildCompact(create),
            "<mxml version=\"2.0\"><request operation=\"Create\"><type value=\"Filter\">"
            "<filter address=\"spam@example.org\" type=\"1\"/></type></request></mxml>");
  // With an identity the same element starts with it, ahead of address and type.
  EventUpdateFilter update(SenderFilter{"12", 2, "boss@example.org"});
  EXPECT_EQ(BuildCompact(update),
            "<mxml version=\"2.0\"><request operation=\"Update\"><type value=\"Filter\">"
            "<filter identity=\"12\" address=\"boss@example.org\" type=\"2\"/></type></request>"
            "</mxml>");
  // Deleting needs the identity alone, sent as an element of its own with a value attribute, not
  // as an attribute of a filter element.
  EventDeleteFilter remove("12");
  EXPECT_EQ(BuildCompact(remove),
            "<mxml version=\"2.0\"><request operation=\"Delete\"><type value=\"Filter\">"
            "<identity value=\"12\"/></type></request></mxml>");
}

TEST_F(SettingsDocumentsTest, ErrorReportCarriesTheLogAsPartOne) {
  // The Chinese text makes bytes and characters differ: its three characters take nine bytes in
  // UTF-8, and the length in the document must count bytes.
  const std::string log = "ERR: 10:00:00: 第一行\r\nERR: 10:00:01: two\r\n";
  ASSERT_TRUE(ReplaceFileAtomically(dir_.File("log.txt"), log));
  EventErrorReport event("不能收信 \"now\"", 0);
  Request request;
  EXPECT_EQ(BuildCompact(event, request),
            "<mxml version=\"2.0\"><request operation=\"Create\"><type value=\"ErrorReport\">"
            "<errorreport filename=\"" +
                dir_.File("log.txt") +
                "\" describe=\"不能收信 &quot;now&quot;\" errortype=\"0\" index=\"1\" length=\"" +
                std::to_string(log.size()) + "\"/></type></request></mxml>");
  // ASSERT rather than EXPECT, because parts[0] is read next and must exist.
  ASSERT_EQ(request.parts.size(), 1u);
  PartRecord& part = request.parts[0];
  EXPECT_EQ(part.type, kPartTypeBinary);
  EXPECT_EQ(part.compressed, 0);
  // Matches index="1" in the document, which is how the description and the attached bytes are
  // tied together.
  EXPECT_EQ(part.index, 1);
  EXPECT_EQ(part.length, log.size());
  EXPECT_EQ(PartBytes(part), log);
}

TEST_F(SettingsDocumentsTest, ErrorReportOfAnEmptyOrMissingLogSendsAnEmptyPart) {
  // The empty file is tested first and then removed, so the second round really finds no log. Both
  // rounds must still send a part, since the document refers to index 1 either way.
  for (const bool exists : {true, false}) {
    if (exists)
      ASSERT_TRUE(ReplaceFileAtomically(dir_.File("log.txt"), ""));
    else
      std::remove(dir_.File("log.txt").c_str());
    EventErrorReport event("", 0);
    Request request;
    const std::string printed = BuildCompact(event, request);
    EXPECT_NE(printed.find("index=\"1\" length=\"0\""), std::string::npos) << printed;
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].length, 0u);
    EXPECT_EQ(PartBytes(request.parts[0]), "");
  }
}

// Builds a report while another thread keeps writing to the log. The copy must be a snapshot: it
// holds what was logged before, its size agrees with the announced length, and it matches the
// start of the final log.
TEST_F(SettingsDocumentsTest, ErrorReportCopiesTheLogAsItIsWhileOthersAppend) {
  // These lines are complete before the thread starts, so the last of them, number 99, has to be
  // in the copy however the two threads interleave.
  for (int i = 0; i < 100; ++i) logNumber("before the report ", i);
  std::atomic<bool> stop{false};
  std::thread appender([&] {
    // The count bounds the log even if building the report takes long; the atomic flag ends the
    // loop sooner once the report is done.
    for (int i = 0; i < 1500 && !stop; ++i) logNumber("while the report is built ", i);
  });
  EventErrorReport event("", 0);
  Request request;
  const std::string printed = BuildCompact(event, request);
  stop = true;
  // Joined before the first ASSERT, because leaving the test with a joinable thread would
  // terminate the program. It also makes the log final before it is compared below.
  appender.join();
  ASSERT_EQ(request.parts.size(), 1u);
  const std::string copy = PartBytes(request.parts[0]);
  EXPECT_NE(printed.find("length=\"" + std::to_string(copy.size()) + "\""), std::string::npos);
  EXPECT_NE(copy.find("before the report 99\r\n"), std::string::npos);
  // The log may have grown after the copy was taken, so just its first copy.size() bytes are
  // compared; a torn or reordered copy would differ.
  EXPECT_EQ(FileText("log.txt").compare(0, copy.size(), copy), 0) << "a prefix of the log";
}

}  // namespace
}  // namespace orv
