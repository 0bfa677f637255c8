// The incoming-mail writer on the in-memory store: new mail (head, body,
// attachments), the rest of a body, attachment pieces, the alert, the faults
// it mends, and the store's own failure codes.
#include <gtest/gtest.h>

#include <string>

#include "base/Log.h"
#include "mailstore/IncomingMailWriter.h"
#include "platform/AtomicFile.h"
#include "tests/support/ClockScope.h"
#include "tests/support/LogScope.h"
#include "tests/support/TempDir.h"
#include "tests/unit/mailstore/MailTestSupport.h"

namespace orv {
namespace {

using test::Announced;
using test::Attachment;
using test::Prop;

// A mail with the head every mail of these tests has.
IncomingMail Headed(std::int32_t identity) {
  IncomingMail mail;
  mail.hasHead = true;
  mail.identity = identity;
  // Eight hours ahead of UTC, so the stored delivery time must come out as 03:04:05 UTC on the
  // same day.
  mail.time = "Wed, 1 Oct 2008 11:04:05 +0800";
  mail.subject = "会议通知";
  mail.from = "\"张三\" <zhang@example.com>";
  // One bare address and one bare name, so that both ways of filling a recipient are covered.
  mail.to = "li@example.cn, 王五";
  mail.bcc = "boss@example.com";
  return mail;
}

// A body of `length` bytes announced, with `bytes` of it delivered.
void WithBody(IncomingMail& mail, std::optional<std::int32_t> length,
              std::optional<std::string> bytes, bool utf8 = true) {
  // `length` is the size the service states for the whole body and `bytes` what came with the
  // mail. An empty optional for `bytes` means that only the head arrived, which is not the same as
  // an empty body.
  mail.bodyAnnounced = true;
  mail.bodyLength = length;
  mail.body = std::move(bytes);
  mail.bodyUtf8 = utf8;
}

// Runs one writer against an in-memory account, with a log in a temporary directory and an alert
// that only records its calls. Tests change settings_ or the results the service gives, write
// through Write, then open the stored mail and read its properties back.
class IncomingMailWriterTest : public ::testing::Test {
 protected:
  // The writer was given settings_ by reference, so a change made here counts for the next mail
  // written; the temporary guard is released at the end of the statement.
  void SetDownload(std::int32_t download) { settings_.Lock()->sync.download = download; }

  Result Write(const IncomingMail& mail, bool rss = false) {
    return writer_.WriteNewMail(mail, rss);
  }
  std::string EntryText(IMessage& message) { return EntryIdToText(test::IdOf(message)); }
  static std::string Body(IMapiProp& message) { return test::ReadStream(message, PR_BODY); }
  // A property that was not written reads as 0 here. Where absence itself matters, tests ask
  // Prop(...).IsError() instead.
  static std::int32_t Long(IMapiProp& object, PropTag tag) { return Prop(object, tag).AsLong(); }

  // Order matters: log_ takes its path from dir_, so dir_ must be built first, and it then also
  // outlives the log.
  test::TempDir dir_;
  test::LogScope log_{dir_.path()};
  test::MemoryAccount account_;
  Settings settings_;
  test::RecordingAlert alert_;
  // Declared last because it is built from the account, settings and alert above, and members are
  // initialised in order of declaration.
  IncomingMailWriter writer_{account_.service(), settings_, alert_};
};

// The full round trip: each part of the mail is read back from the store, with one attachment that
// came whole and one of which nothing came.
TEST_F(IncomingMailWriterTest, AMailIsWrittenWithItsHeadBodyAndAttachments) {
  SetDownload(2);
  IncomingMail written = Headed(4711);
  WithBody(written, 11, "hello world");
  // The arguments are name, order, full size and the bytes delivered: 5 of 5 for the first, 0 of
  // 70000 for the second.
  written.attachments = {Announced("议程.txt", 2, 5, "agend"), Announced("b.bin", 3, 70000)};
  written.attachments[0].summary = "the agenda";
  ASSERT_EQ(Write(written), S_OK);
  auto mail = account_.OnlyMail();
  EXPECT_EQ(Long(*mail, PROP_SERVICE_MAIL_ID), 4711);
  EXPECT_EQ(Prop(*mail, PR_SUBJECT).AsText(), "会议通知");
  // The space between the quoted name and the angle bracket is not kept.
  EXPECT_EQ(Prop(*mail, PR_SENDER_EMAIL_ADDRESS).AsText(), "\"张三\"<zhang@example.com>");
  // The fields run year, month, day of week, day, hour, minute, second, millisecond: 3 is
  // Wednesday and 1 the day of the month. 11:04:05 at +0800 is 03:04:05 UTC.
  EXPECT_EQ(Prop(*mail, PR_MESSAGE_DELIVERY_TIME).AsTime(),
            FileTimeFromSystemTime({2008, 10, 3, 1, 3, 4, 5, 0}));
  // No flag set means, among other things, that the mail is unread.
  EXPECT_EQ(Long(*mail, PR_MESSAGE_FLAGS), 0);
  // The To line is split at its comma. "王五" has no address, so it is kept as a name with an empty
  // address, while a bare address leaves the name empty.
  EXPECT_EQ(test::RecipientsOf(*mail),
            (std::vector<Recipient>{{MAPI_TO, "", "li@example.cn", "SMTP"},
                                    {MAPI_TO, "王五", "", "SMTP"},
                                    {MAPI_BCC, "", "boss@example.com", "SMTP"}}));
  EXPECT_EQ(Body(*mail), "hello world");
  EXPECT_EQ(Long(*mail, PROP_BODY_FULL_LENGTH), 11);
  EXPECT_EQ(Long(*mail, PR_MSG_STATUS), 0);  // the body is complete (not written: reads 0)
  auto first = Attachment(*mail, 0);
  EXPECT_EQ(Prop(*first, PR_ATTACH_FILENAME).AsText(), "议程.txt");
  EXPECT_EQ(Prop(*first, PR_ATTACH_TRANSPORT_NAME).AsText(), "the agenda");
  EXPECT_EQ(test::ReadStream(*first, PR_ATTACH_DATA_BIN), "agend");
  EXPECT_EQ(Long(*first, PROP_ATTACH_ORDER), 2);
  EXPECT_EQ(Long(*first, PR_ATTACH_SIZE), 5);
  EXPECT_EQ(Long(*first, PR_ATTACH_METHOD), ATTACH_BY_VALUE);
  EXPECT_EQ(Long(*first, PROP_ATTACH_STATUS), ATTACH_STATUS_CLIENT);
  auto second = Attachment(*mail, 1);
  // Still missing, but not asked for: in download mode 3 the same attachment would read 0x2011000.
  EXPECT_EQ(Long(*second, PROP_ATTACH_STATUS), 0x2010000);
  EXPECT_EQ(test::ReadStream(*second, PR_ATTACH_DATA_BIN), "<none>");
  // One sound and no vibration with the settings as they start out; no ring file is named, so
  // nothing follows the space.
  EXPECT_EQ(alert_.calls(), std::vector<std::string>{"sound "});
}

// The head decides, not the number: the first mail has an identity, the second has nothing, and
// both are passed over without an error or an alert.
TEST_F(IncomingMailWriterTest, AMailWithoutHeadWritesNothingAndSucceeds) {
  IncomingMail headless;
  headless.identity = 1;
  EXPECT_EQ(Write(headless), S_OK);
  EXPECT_EQ(Write(IncomingMail{}), S_OK);
  EXPECT_TRUE(account_.Inbox().empty());
  EXPECT_TRUE(alert_.calls().empty());
}

// Two ways to be incomplete: 10240 of 30000 bytes, and none of 500.
TEST_F(IncomingMailWriterTest, ABodyShorterThanAnnouncedOrMissingIsMarkedIncomplete) {
  IncomingMail cutMail = Headed(1);
  WithBody(cutMail, 30000, std::string(10240, 'x'));
  ASSERT_EQ(Write(cutMail), S_OK);
  IncomingMail headOnlyMail = Headed(2);
  WithBody(headOnlyMail, 500, std::nullopt);
  ASSERT_EQ(Write(headOnlyMail), S_OK);
  // The ids come in the order of writing, which the indexes below rely on.
  const std::vector<EntryId> ids = account_.Inbox();
  ASSERT_EQ(ids.size(), 2u);
  auto cut = account_.Open(ids[0]);
  EXPECT_EQ(Body(*cut).size(), 10240u);
  EXPECT_EQ(Long(*cut, PR_MSG_STATUS), MSGSTATUS_BODY_INCOMPLETE);
  auto headOnly = account_.Open(ids[1]);
  // No body property is made when no bytes came, yet the announced length is stored, so that later
  // pieces can be measured against it.
  EXPECT_EQ(Body(*headOnly), "<none>");
  EXPECT_EQ(Long(*headOnly, PROP_BODY_FULL_LENGTH), 500);
  EXPECT_EQ(Long(*headOnly, PR_MSG_STATUS), MSGSTATUS_BODY_INCOMPLETE);
}

// The announced length counts UTF-8 bytes whatever the encoding delivered: "Hi中" is 1 + 1 + 3 = 5,
// though it arrives as 6 bytes of UTF-16. The body counts as complete only if the length is
// compared after conversion.
TEST_F(IncomingMailWriterTest, ABodyNotInUtf8IsUtf16) {
  // The explicit count is needed because the literal holds NULs, at which the plain constructor
  // would stop. The bytes are little-endian: 2D 4E is U+4E2D.
  const std::string utf16("H\0i\0\x2D\x4E", 6);  // "Hi中"
  IncomingMail mail16 = Headed(1);
  WithBody(mail16, 5, utf16, false);
  ASSERT_EQ(Write(mail16), S_OK);
  auto mail = account_.OnlyMail();
  EXPECT_EQ(Body(*mail), "Hi中");
  EXPECT_EQ(Long(*mail, PR_MSG_STATUS), 0);
}

TEST_F(IncomingMailWriterTest, CompleteDownloadMarksOnlyTheIncompleteAttachments) {
  for (const std::int32_t download : {2, 3}) {
    SetDownload(download);
    // The mode doubles as the identity, so the second mail has a number of its own and is not
    // taken for one already held.
    IncomingMail mail = Headed(download);
    mail.attachments = {Announced("a", 2, 3, "abc"), Announced("b", 3, 70000)};
    ASSERT_EQ(Write(mail), S_OK);
  }
  const std::vector<EntryId> ids = account_.Inbox();
  ASSERT_EQ(ids.size(), 2u);
  auto mode2 = account_.Open(ids[0]);
  auto mode3 = account_.Open(ids[1]);
  EXPECT_EQ(Long(*Attachment(*mode2, 1), PROP_ATTACH_STATUS), 0x2010000);
  // Mode 3 adds the bit 0x1000, the request to fetch, to the 0x2010000 that mode 2 leaves.
  EXPECT_EQ(Long(*Attachment(*mode3, 1), PROP_ATTACH_STATUS), 0x2011000);
  // The complete one is not asked for again.
  EXPECT_EQ(Long(*Attachment(*mode3, 0), PROP_ATTACH_STATUS), ATTACH_STATUS_CLIENT);
}

// The store holds the mail of that service number already, in whichever
// folder: nothing is written again and no alert is raised.
TEST_F(IncomingMailWriterTest, AMailTheStoreHoldsIsNotWrittenAgain) {
  ASSERT_EQ(Write(Headed(12)), S_OK);
  ASSERT_EQ(Write(Headed(12)), S_OK);
  ASSERT_EQ(Write(Headed(12), true), S_OK);
  EXPECT_EQ(account_.Inbox().size(), 1u);
  EXPECT_TRUE(test::MessageIds(*account_.RssFolder()).empty());
  // The one alert belongs to the first write.
  EXPECT_EQ(alert_.calls().size(), 1u);
  std::string log;
  ASSERT_TRUE(ReadWholeFile(dir_.File("log.txt"), log));
  EXPECT_NE(log.find("A new mail that the store holds already is not written again: 12"),
            std::string::npos);
}

TEST_F(IncomingMailWriterTest, RssMailGoesToTheRssFolder) {
  ASSERT_EQ(Write(Headed(9), true), S_OK);
  EXPECT_TRUE(account_.Inbox().empty());
  EXPECT_EQ(test::MessageIds(*account_.RssFolder()).size(), 1u);
}

// Type 0 sounds, 1 vibrates, 2 does both with the sound first; 3 and the unlisted 7 do neither.
TEST_F(IncomingMailWriterTest, TheAlertFollowsTheAlertType) {
  using Calls = std::vector<std::string>;
  const struct {
    std::int32_t type;
    Calls calls;
  } cases[] = {{0, Calls{"sound custom /home/u/ding.ogg"}},
               {1, Calls{"vibrate"}},
               {2, Calls{"sound custom /home/u/ding.ogg", "vibrate"}},
               {3, Calls{}},
               {7, Calls{}}};
  for (const auto& c : cases) {
    {
      // The guard lives only in this block, so the settings are unlocked again before the writer
      // uses them.
      auto s = settings_.Lock();
      s->system.alertType = c.type;
      s->system.customRing = true;
      s->system.ringFile = "/home/u/ding.ogg";
    }
    // A fresh recorder for each type, so that its calls are those of this case alone.
    test::RecordingAlert alert;
    IncomingMailWriter writer(account_.service(), settings_, alert);
    // A mail of its own each time: one the store holds raises nothing.
    ASSERT_EQ(writer.WriteNewMail(Headed(100 + c.type), false), S_OK);
    EXPECT_EQ(alert.calls(), c.calls) << c.type;
  }
}

// The store's own code reaches the caller, no half-written message stays in the Inbox, and there
// is no alert, since nothing was received that the user could open.
TEST_F(IncomingMailWriterTest, AMailThatCannotBeSavedIsRemovedAgain) {
  account_.service().SetSaveResult(STG_E_MEDIUMFULL);
  EXPECT_EQ(Write(Headed(1)), STG_E_MEDIUMFULL);
  EXPECT_TRUE(account_.Inbox().empty());
  EXPECT_TRUE(alert_.calls().empty());
}

TEST_F(IncomingMailWriterTest, TheClientStoreMissingFailsTheCall) {
  account_.service().SetLogonResult(E_FAIL);
  EXPECT_EQ(Write(Headed(1)), E_FAIL);
}

TEST_F(IncomingMailWriterTest, AnUnreadableTimeOrSenderNeverDropsTheMail) {
  // Puts the clock under the test's control, so that the time taken here can be compared for
  // equality with the one the writer falls back on.
  test::ClockScope clock;
  const FileTime now = clock->UtcNow();
  IncomingMail soon;
  soon.hasHead = true;
  soon.identity = 1;
  soon.time = "soon";
  soon.subject = "a";
  ASSERT_EQ(Write(soon), S_OK);
  IncomingMail twoFrom;
  twoFrom.hasHead = true;
  twoFrom.identity = 2;
  twoFrom.subject = "b";
  twoFrom.from = "x@example.com, \"Y\" <y@example.com>";
  twoFrom.to = "t@example.com";
  ASSERT_EQ(Write(twoFrom), S_OK);
  const std::vector<EntryId> ids = account_.Inbox();
  ASSERT_EQ(ids.size(), 2u);
  auto noSender = account_.Open(ids[0]);
  EXPECT_EQ(Prop(*noSender, PR_MESSAGE_DELIVERY_TIME).AsTime(), now);
  // Without a From line the property is absent, not an empty text.
  EXPECT_TRUE(Prop(*noSender, PR_SENDER_EMAIL_ADDRESS).IsError());
  auto twoSenders = account_.Open(ids[1]);
  // Of two senders the first is kept.
  EXPECT_EQ(Prop(*twoSenders, PR_SENDER_EMAIL_ADDRESS).AsText(), "x@example.com");
  // The second sender is not made a recipient.
  const std::vector<Recipient> onlyTo = {{MAPI_TO, "", "t@example.com", "SMTP"}};
  EXPECT_EQ(test::RecipientsOf(*twoSenders), onlyTo);
}

// Absent numbers must stay absent. Reading them through Long would hide the difference, as it
// gives 0 for a missing property.
TEST_F(IncomingMailWriterTest, AMailWithoutNumbersKeepsNoNumbers) {
  IncomingMail mail;
  mail.hasHead = true;
  mail.bodyAnnounced = true;
  ASSERT_EQ(Write(mail), S_OK);
  auto stored = account_.OnlyMail();
  EXPECT_TRUE(Prop(*stored, PROP_SERVICE_MAIL_ID).IsError());
  EXPECT_TRUE(Prop(*stored, PROP_BODY_FULL_LENGTH).IsError());
}

// ---- the rest of a body ----

class AppendTest : public IncomingMailWriterTest {
 protected:
  // A mail whose first `held` bytes of `body` arrived with it.
  std::string MailWithBody(const std::string& body, std::size_t held) {
    IncomingMail mail = Headed(5);
    // The whole body's size is announced but only `held` bytes are delivered, so the mail is
    // incomplete unless `held` equals that size.
    WithBody(mail, static_cast<std::int32_t>(body.size()), body.substr(0, held));
    // Order 2, with nothing delivered: the target of the attachment pieces below.
    mail.attachments = {Announced("f", 2, 120000)};
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns one.
    EXPECT_EQ(Write(mail), S_OK);
    return EntryText(*account_.OnlyMail());
  }
  Result AppendBody(const std::string& entry, std::uint32_t position, const std::string& piece) {
    return writer_.AppendBody(entry, position, {piece, true});
  }
  Result AppendPiece(const std::string& entry, std::int32_t order, std::uint32_t position,
                     const std::string& bytes, AttachmentProgress& progress) {
    return writer_.AppendAttachmentChunk(entry, order, position, bytes, progress);
  }
};

TEST_F(AppendTest, TheRestOfTheBodyIsAppendedAndTheMarksCleared) {
  // "first part " is 11 bytes with its last space, so the next piece starts at 11.
  const std::string entry = MailWithBody("first part and the rest", 11);
  auto mail = account_.OnlyMail();
  // Sets the two request marks beside the incomplete one; the piece that completes the body has to
  // clear all three.
  ASSERT_EQ(mail->SetProps({PropValue::Long(PR_MSG_STATUS, MSGSTATUS_BODY_INCOMPLETE |
                                                               MSGSTATUS_REMOTE_DOWNLOAD |
                                                               MSGSTATUS_BODY_FETCH_REQUESTED)}),
            S_OK);
  ASSERT_EQ(AppendBody(entry, 11, "and the rest"), S_OK);
  EXPECT_EQ(Body(*mail), "first part and the rest");
  EXPECT_EQ(Long(*mail, PR_MSG_STATUS), 0);
}

TEST_F(AppendTest, ACharacterCutOffByThePieceIsFetchedAgainFromItsFirstByte) {
  // 10240 bytes cut the service's body inside "中" (three bytes at 10239).
  const std::string body = std::string(10239, 'a') + "中文";
  const std::string entry = MailWithBody(body, 10240);
  auto mail = account_.OnlyMail();
  // The lone first byte of "中" is dropped rather than stored, so the body ends at a whole
  // character.
  EXPECT_EQ(Body(*mail), std::string(10239, 'a'));
  // The next fetch starts at the UTF-8 length of what is stored.
  const std::size_t position = Body(*mail).size();
  // Sends 6 bytes from 10239, which brings the body to the announced 10245. Starting at 10240
  // would lose the first byte of "中" for good.
  ASSERT_EQ(AppendBody(entry, static_cast<std::uint32_t>(position), body.substr(position)), S_OK);
  EXPECT_EQ(Body(*mail), body);
  EXPECT_EQ(Long(*mail, PR_MSG_STATUS), 0);
}

// Bytes that are not UTF-8 (and NULs) are stored as "?" one for one: the
// body is valid UTF-8, and the next piece's position still fits.
TEST_F(AppendTest, MalformedBytesAreStoredAsQuestionMarksAndThePositionsStay) {
  // The count of 6 keeps the NUL in the first part. One malformed byte lies in the part that comes
  // with the mail and one in the piece appended, 11 bytes in all.
  const std::string body = std::string("ab\xFF\0cd", 6) + "ef\xC0gh";
  const std::string entry = MailWithBody(body, 6);
  auto mail = account_.OnlyMail();
  EXPECT_EQ(Body(*mail), "ab??cd");
  // Position 6 fits because each bad byte became exactly one "?"; dropping them would have left 4
  // bytes and a gap.
  ASSERT_EQ(AppendBody(entry, 6, body.substr(6)), S_OK);
  EXPECT_EQ(Body(*mail), "ab??cdef?gh");
  EXPECT_EQ(Long(*mail, PR_MSG_STATUS), 0);
}

TEST_F(AppendTest, ABodyStillShortKeepsItsIncompleteMark) {
  const std::string entry = MailWithBody("0123456789", 2);
  // 2 + 4 = 6 of 10 bytes: the piece is stored, but the mark stays until the announced length is
  // reached.
  ASSERT_EQ(AppendBody(entry, 2, "2345"), S_OK);
  EXPECT_EQ(Long(*account_.OnlyMail(), PR_MSG_STATUS), MSGSTATUS_BODY_INCOMPLETE);
}

TEST_F(AppendTest, AnOverlappingBodyAnswerIsNotStored) {
  // 10240 of 33000 bytes arrived with the mail; the fetch asks for the rest.
  std::string body;
  // Digits in a repeating run of ten, up to exactly 33000 bytes, so that a misplaced piece would
  // show in the comparison.
  for (int i = 0; body.size() < 33000; ++i) body += std::to_string(i % 10);
  const std::string entry = MailWithBody(body, 10240);
  auto mail = account_.OnlyMail();
  // A service that answers from position 0 again.
  EXPECT_EQ(AppendBody(entry, 10240, body), MAPI_E_CORRUPT_DATA);
  EXPECT_EQ(Body(*mail), body.substr(0, 10240));
  EXPECT_EQ(Long(*mail, PR_MSG_STATUS), MSGSTATUS_BODY_INCOMPLETE);
  // A piece that runs past the announced length.
  EXPECT_EQ(AppendBody(entry, 10240, body.substr(10240) + "x"), MAPI_E_CORRUPT_DATA);
  EXPECT_EQ(Body(*mail), body.substr(0, 10240));
  // The rest, then the same range once more, as a second request brings it.
  ASSERT_EQ(AppendBody(entry, 10240, body.substr(10240)), S_OK);
  // 33000 bytes are stored by now, so a piece for position 10240 no longer follows on. A repeated
  // body piece is an error, whereas a repeated attachment piece succeeds and adds nothing.
  EXPECT_EQ(AppendBody(entry, 10240, body.substr(10240)), MAPI_E_CORRUPT_DATA);
  EXPECT_EQ(Body(*mail), body);
  EXPECT_EQ(Long(*mail, PR_MSG_STATUS), 0);
}

TEST_F(AppendTest, PiecesForAMissingMailChangeNothing) {
  const std::string entry = MailWithBody("0123456789", 2);
  auto mail = account_.OnlyMail();
  // Text that cannot be decoded to an entry id fails before any mail is touched.
  EXPECT_NE(AppendBody("not base64!", 2, "x"), S_OK);
  EXPECT_EQ(Body(*mail), "01");
  // The entry text remains well formed after the deletion, so the next call fails on the lookup
  // and not on the decoding.
  ASSERT_EQ(account_.Folder(PR_CE_IPM_INBOX_ENTRYID)->DeleteMessages({test::IdOf(*mail)}), S_OK);
  EXPECT_EQ(AppendBody(entry, 2, "23456789"), MAPI_E_NOT_FOUND);
}

// ---- attachment pieces ----

TEST_F(AppendTest, An120000ByteAttachmentArrivesInThreePieces) {
  const std::string entry = MailWithBody("body", 4);
  const std::string data(120000, 'd');
  // Position and length of each piece: 51200 + 51200 + 17600 = 120000.
  const std::uint32_t pieces[][2] = {{0, 51200}, {51200, 51200}, {102400, 17600}};
  for (std::size_t i = 0; i < 3; ++i) {
    AttachmentProgress progress;
    ASSERT_EQ(
        AppendPiece(entry, 2, pieces[i][0], data.substr(pieces[i][0], pieces[i][1]), progress),
        S_OK);
    EXPECT_EQ(progress.complete, i == 2);
    EXPECT_EQ(progress.fullSize, 120000u);
    // `stored` is the running total and so the position of the next piece, while `appended` counts
    // this piece alone.
    EXPECT_EQ(progress.stored, pieces[i][0] + pieces[i][1]);
    EXPECT_EQ(progress.appended, pieces[i][1]);
  }
  auto attach = Attachment(*account_.OnlyMail(), 0);
  EXPECT_EQ(test::ReadStream(*attach, PR_ATTACH_DATA_BIN), data);
  // The last piece leaves no status bits, so the attachment is neither pending nor requested.
  EXPECT_EQ(Long(*attach, PROP_ATTACH_STATUS), 0);
  EXPECT_EQ(Long(*attach, PR_ATTACH_SIZE), 120000);
}

TEST_F(AppendTest, APieceThatDoesNotFollowOnIsNotStored) {
  const std::string entry = MailWithBody("body", 4);
  AttachmentProgress progress;
  ASSERT_EQ(AppendPiece(entry, 2, 0, "0123", progress), S_OK);
  // The same range again, as a second request for it would bring.
  ASSERT_EQ(AppendPiece(entry, 2, 0, "0123", progress), S_OK);
  // Success with nothing appended tells the caller that the piece was a repeat; `stored` still
  // says where to go on.
  EXPECT_EQ(progress.appended, 0u);
  EXPECT_EQ(progress.stored, 4u);
  EXPECT_FALSE(progress.complete);
  EXPECT_EQ(test::ReadStream(*Attachment(*account_.OnlyMail(), 0), PR_ATTACH_DATA_BIN), "0123");
  EXPECT_EQ(AppendPiece(entry, 9, 4, "x", progress), E_FAIL);  // no attachment with that order
  // Order 0 matches no attachment either.
  EXPECT_EQ(AppendPiece(entry, 0, 4, "x", progress), E_FAIL);
}

// ---- the store's own codes ----

TEST_F(AppendTest, AStoreThatCannotBeOpenedGivesItsOwnCode) {
  // The mail has to be stored while the logon still works, so that the appends below have a valid
  // entry to aim at.
  const std::string entry = MailWithBody("0123456789", 2);
  account_.service().SetLogonResult(STG_E_MEDIUMFULL);
  // A number of its own, so the failure is not hidden by the check for mail already held.
  EXPECT_EQ(Write(Headed(6)), STG_E_MEDIUMFULL);
  EXPECT_EQ(AppendBody(entry, 2, "23456789"), STG_E_MEDIUMFULL);
  AttachmentProgress progress;
  EXPECT_EQ(AppendPiece(entry, 2, 0, "abc", progress), STG_E_MEDIUMFULL);
  // Logon is restored before reading back, to show that the failed calls left both the body and
  // the attachment as they were.
  account_.service().SetLogonResult(S_OK);
  auto mail = account_.OnlyMail();
  EXPECT_EQ(Body(*mail), "01");
  EXPECT_EQ(test::ReadStream(*Attachment(*mail, 0), PR_ATTACH_DATA_BIN), "<none>");
}

}  // namespace
}  // namespace orv
