// The message file object on its own: what it writes back after a change,
// read from a file in memory.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "store/maildir/MimeMessage.h"

namespace orv::test {
namespace {

int FileWith(const std::string& bytes) {
  const int fd = ::memfd_create("mime-message-test", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string ContentsOf(int fd) {
  std::string bytes;
  char buffer[4096];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = ::read(fd, buffer, sizeof(buffer))) > 0;) bytes.append(buffer, got);
  return bytes;
}

std::unique_ptr<MimeMessage> Parsed(const std::string& bytes) {
  const int fd = FileWith(bytes);
  std::unique_ptr<MimeMessage> message;
  EXPECT_EQ(MimeMessage::Parse(fd, message), S_OK);
  ::close(fd);
  return message;
}

std::string Written(const MimeMessage& message) {
  const int fd = FileWith("");
  EXPECT_EQ(message.WriteTo(fd), S_OK);
  std::string bytes = ContentsOf(fd);
  ::close(fd);
  return bytes;
}

TEST(MimeMessageTest, AFileWrittenBackUnchangedIsTheSameFile) {
  for (const std::string& file :
       {std::string("X-A: 1\0 2\r\nno colon here\r\nSubject: s\r\n\r\nbody\r\n", 46),
        // No header at all: GMime reads the empty block only with what follows.
        std::string("\n\0\0body\r", 8)}) {
    auto message = Parsed(file);
    ASSERT_NE(message, nullptr);
    message->SetServiceNumbers(std::nullopt, std::nullopt);  // as before: no change
    EXPECT_EQ(Written(*message), file);
  }
}

TEST(MimeMessageTest, AnAttachmentAddedToAMultipartWithoutBoundaryIsFoundAgain) {
  const std::string file =
      "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed\n\nwhat it held\n";
  auto message = Parsed(file);
  ASSERT_NE(message, nullptr);
  MimeAttachmentWrite attachment;
  attachment.info.fileName = "a.bin";
  attachment.data = {'d', 'a', 't', 'a'};
  message->AddAttachment(attachment);
  const std::string written = Written(*message);
  EXPECT_EQ(written.find("(null)"), std::string::npos) << written;
  auto again = Parsed(written);
  ASSERT_NE(again, nullptr);
  const MimeContent content = again->ReadContent();
  ASSERT_EQ(content.attachments.size(), 1u) << written;
  EXPECT_EQ(content.attachments[0].fileName, "a.bin");
  Bytes data;
  ASSERT_EQ(again->AttachmentData(0, data), S_OK);
  EXPECT_EQ(std::string(data.begin(), data.end()), "data");
}

TEST(MimeMessageTest, AnAttachmentAddedBesideABodyWithANulInItsHeadersLeavesTheBodyAlone) {
  // The body's header is cut at the NUL when it is read; written again it
  // must still end before the empty line, or the body's first line would
  // become a header of its part.
  const std::string file = std::string(
      "Subject: s\nTo: a@example.com\0\0>\nContent-Description: \0x\n\n"
      "Content-Type: application/octet-stream\nsecond line\n",
      108);
  auto message = Parsed(file);
  ASSERT_NE(message, nullptr);
  const MimeContent before = message->ReadContent();
  ASSERT_TRUE(before.body.has_value());
  ASSERT_TRUE(before.attachments.empty());
  MimeAttachmentWrite attachment;
  attachment.info.fileName = "a.bin";
  attachment.data = {'d'};
  message->AddAttachment(attachment);
  const std::string written = Written(*message);
  // The header block of the file is kept, NUL bytes and all.
  EXPECT_EQ(written.rfind(std::string("Subject: s\nTo: a@example.com\0\0>\n", 32), 0), 0u)
      << written;
  auto again = Parsed(written);
  ASSERT_NE(again, nullptr);
  const MimeContent after = again->ReadContent();
  EXPECT_EQ(after.body, before.body) << written;
  ASSERT_EQ(after.attachments.size(), 1u) << written;
  EXPECT_EQ(after.attachments[0].fileName, "a.bin");
}

TEST(MimeMessageTest, AnAttachmentAddedToAFileThatIsAllHeaderStartsAfterAnEmptyLine) {
  const std::string file = "Subject: s\nContent-Type: text/plain\nno colon, no line end";
  auto message = Parsed(file);
  ASSERT_NE(message, nullptr);
  MimeAttachmentWrite attachment;
  attachment.info.fileName = "a.bin";
  attachment.data = {'d'};
  message->AddAttachment(attachment);
  const std::string written = Written(*message);
  EXPECT_EQ(written.rfind("Subject: s\n", 0), 0u) << written;
  auto again = Parsed(written);
  ASSERT_NE(again, nullptr);
  const MimeContent content = again->ReadContent();
  EXPECT_EQ(content.subject, "s");
  ASSERT_EQ(content.attachments.size(), 1u) << written;
  EXPECT_EQ(content.attachments[0].fileName, "a.bin");
}

TEST(MimeMessageTest, ABodyWrittenAgainBesideAContentTypeCutAtANulKeepsItsMultipart) {
  // GMime reads the second Content-Type; mending the first one's line end
  // must leave the part a multipart with its boundary.
  const std::string file = std::string(
      "Subject: s\nContent-Type: text/plain\0x\nContent-Type: multipart/mixed; boundary=b\n\n"
      "--b\nContent-Type: text/plain\n\nbody\n--b--\n",
      122);
  auto message = Parsed(file);
  ASSERT_NE(message, nullptr);
  ASSERT_EQ(message->ReadContent().body, "body");
  message->SetBody("new body");
  const std::string written = Written(*message);
  EXPECT_EQ(written.find("(null)"), std::string::npos) << written;
  auto again = Parsed(written);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ReadContent().body, "new body") << written;
}

TEST(MimeMessageTest, AHeaderSetAgainAfterALineThatIsNoHeaderReplacesItsOwnLine) {
  // GMime gives the Subject after the first line (which it does not take
  // as a header) the first line's offset.
  const std::string file = "From x <a@b.cn: y\nSubject: s\n\nbody\n";
  auto message = Parsed(file);
  ASSERT_NE(message, nullptr);
  message->SetSubject("t");
  EXPECT_EQ(Written(*message), "From x <a@b.cn: y\nSubject: t\n\nbody\n");
}

TEST(MimeMessageTest, AHeaderRemovedBeforeLinesThatAreNoHeadersLeavesAFileThatReads) {
  // Without the Cc the kept block would begin with the lines that are no
  // headers (one of them begins with a CR), and no reader would take the
  // file for a message. The body's bytes stay as they are, CRLF and all.
  for (const std::string file : {"Cc: c@example.com\nnot a header\nSubject: s\n\nbody\r\n",
                                 "Cc: c@example.com\n:no name\n\rx\nSubject: s\n\nbody\r\n"}) {
    auto message = Parsed(file);
    ASSERT_NE(message, nullptr);
    message->SetRecipients({{MAPI_TO, "", "b@example.org"}});
    const std::string written = Written(*message);
    EXPECT_EQ(written.substr(written.size() - 8), "\n\nbody\r\n") << written;
    auto again = Parsed(written);
    ASSERT_NE(again, nullptr) << written;
    const MimeContent content = again->ReadContent();
    EXPECT_EQ(content.subject, "s");
    ASSERT_EQ(content.recipients.size(), 1u);
    EXPECT_EQ(content.recipients[0].emailAddress, "b@example.org");
  }
}

TEST(MimeMessageTest, AHeaderAddedToAFileThatEndsInAHeaderLineWithoutItsEndGoesBeforeIt) {
  // Ending the last line would turn the lone CR into an empty line, after
  // which the new header would be body.
  const std::string file = "Subject: s\nX-A: 1\n\r";
  auto message = Parsed(file);
  ASSERT_NE(message, nullptr);
  message->SetRecipients({{MAPI_TO, "", "b@example.org"}});
  const std::string written = Written(*message);
  EXPECT_EQ(written, "Subject: s\nX-A: 1\nTo: b@example.org\n\r");
  auto again = Parsed(written);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ReadContent().recipients.size(), 1u);
}

// Files whose shape makes a part added to them easy to lose: each one gets
// the attachment and, read again, has one attachment more, the new one last.
struct OddFile {
  const char* name;
  std::string file;
};

class AnAttachmentAddedToAnOddFile : public ::testing::TestWithParam<OddFile> {};

TEST_P(AnAttachmentAddedToAnOddFile, IsFoundAgain) {
  auto message = Parsed(GetParam().file);
  ASSERT_NE(message, nullptr);
  const std::size_t before = message->ReadContent().attachments.size();
  MimeAttachmentWrite attachment;
  attachment.info.fileName = "a.bin";
  attachment.data = {'d'};
  message->AddAttachment(attachment);
  const std::string written = Written(*message);
  auto again = Parsed(written);
  ASSERT_NE(again, nullptr) << written;
  const MimeContent content = again->ReadContent();
  ASSERT_EQ(content.attachments.size(), before + 1) << written;
  EXPECT_EQ(content.attachments.back().fileName, "a.bin");
}

INSTANTIATE_TEST_SUITE_P(
    MimeMessageTest, AnAttachmentAddedToAnOddFile,
    ::testing::Values(
        // A multipart inside the alternative has the top one's boundary: a
        // part added after that boundary would be read as the inner one's.
        OddFile{"BoundaryUsedInside",
                "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
                "--b\nContent-Type: multipart/alternative; boundary=c\n\n"
                "--c\nContent-Type: multipart/mixed; boundary=b\n\n"
                "--b\nContent-Type: text/html\n\n<p>x</p>\n"},
        OddFile{"AttachedMessageWithTheTopBoundary",
                "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
                "--b\nContent-Type: message/rfc822\n\n"
                "Subject: inner\nContent-Type: multipart/mixed; boundary=b\n\n"
                "--b\nContent-Type: text/plain\n\ninner\n"},
        // Without the Content-Description (it moves into the body's part) the
        // "From " line is followed by a line that is no header, which GMime
        // does not read as a message: the file is written whole.
        OddFile{"KeptHeaderWouldNotRead", "From x:y\nContent-Description: d\nar\n\nbody\n"},
        // All header: without the Content-Transfer-Encoding (it moves into
        // the body's part) the kept block would begin with lines that are no
        // headers, which no reader sees.
        OddFile{"KeptHeaderBeginsWithLinesThatAreNoHeaders",
                "Content-Transfer-Encoding: 8bit\n--b2\n:x\nno colon\nSubject: s\n"},
        // With the CRs inside the type GMime makes the top part no
        // multipart, yet its type reads multipart/mixed: it is no container
        // to add to.
        OddFile{"TypeWithCrsInside",
                "Subject: s\nMIME-Version: 1.0\nContent-Type: multipar\r\rt/mixed; boundary=b\n\n"
                "--b\nContent-Type: text/html\n\n<p>x</p>\n"},
        // A parameter with an empty value: written again beside the new
        // boundary as `name=`, it would hide the boundary from every reader.
        OddFile{"EmptyParameterBesideTheBoundary",
                "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; b1=\"\"\n\n"
                "--b1\nhello\n"}),
    [](const ::testing::TestParamInfo<OddFile>& info) { return std::string(info.param.name); });

// Files whose shape is easy to misread once GMime writes the content again:
// a body set in each reads back as the body set, beside the same
// attachments.
class ABodySetInAnOddFile : public ::testing::TestWithParam<OddFile> {};

TEST_P(ABodySetInAnOddFile, ReadsBackAsSet) {
  auto message = Parsed(GetParam().file);
  ASSERT_NE(message, nullptr);
  const std::size_t before = message->ReadContent().attachments.size();
  message->SetBody("new body");
  const std::string written = Written(*message);
  auto again = Parsed(written);
  ASSERT_NE(again, nullptr) << written;
  const MimeContent content = again->ReadContent();
  EXPECT_EQ(content.body, "new body") << written;
  EXPECT_EQ(content.attachments.size(), before) << written;
}

INSTANTIATE_TEST_SUITE_P(
    MimeMessageTest, ABodySetInAnOddFile,
    ::testing::Values(
        // GMime keeps the alternative's preamble up to the NUL: "--b", the
        // outer boundary.
        OddFile{"PreambleCutAtANulToABoundary",
                std::string("Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; "
                            "boundary=b\n\n--b\nContent-Type: multipart/alternative; "
                            "boundary=c\n\n--b\0x\n--c\nContent-Type: text/plain\n\nbody\n"
                            "--c--\n--b--\n",
                            178)},
        // Without an end boundary the new body would be the last part, and
        // the line end after it would become part of it.
        OddFile{"NoEndBoundary",
                "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"},
        // All header, its last line a lone CR: ended, it is the empty line
        // before the body, and no other one may follow it.
        OddFile{"AllHeaderEndingInALoneCr", "Subject: s\n\r"}),
    [](const ::testing::TestParamInfo<OddFile>& info) { return std::string(info.param.name); });

TEST(MimeMessageTest, ABodyWithLinesThatReadAsABoundaryReadsBackWhole) {
  // The body's own "--b" line, or one that a soft line break of
  // quoted-printable begins, would end the body's part in the multipart
  // whose boundary is "b".
  const std::string file =
      "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
      "--b\nContent-Type: text/plain\n\nold\n--b\nContent-Type: application/pdf; "
      "name=a.pdf\n\n%PDF\n--b--\n";
  for (const std::string& body :
       {std::string("keep\n--b\nthis\n"), std::string(75, 'x') + "--b--\nend\n"}) {
    auto message = Parsed(file);
    ASSERT_NE(message, nullptr);
    message->SetBody(body);
    const std::string written = Written(*message);
    auto again = Parsed(written);
    ASSERT_NE(again, nullptr) << written;
    const MimeContent content = again->ReadContent();
    EXPECT_EQ(content.body, body) << written;
    EXPECT_EQ(content.attachments.size(), 1u) << written;
  }
}

}  // namespace
}  // namespace orv::test
