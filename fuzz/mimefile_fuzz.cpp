// fuzz_mimefile: arbitrary bytes as a message file in the Maildir, as the
// store reads it (any folder: received mail, and Drafts and Outbox mail
// that other programs wrote) and writes it back after a change. The first
// byte chooses the change: none, the sender and time a sent mail gets, the
// subject, the recipients, the service's numbers, the body, or a new
// attachment. A file written back keeps every byte it does not mean to
// change: without a change it is the same file; after a change of headers
// only, everything after the header block is the same, and the other
// headers read as before.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/LogSink.h"
#include "store/maildir/MimeMessage.h"

namespace {

// A file in memory with `bytes`; -1 when it cannot be made.
int MemoryFile(const char* data, std::size_t size) {
  const int fd = ::memfd_create("fuzz_mimefile", MFD_CLOEXEC);
  if (fd < 0) return -1;
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = ::write(fd, data + done, size - done);
    if (wrote <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(wrote);
  }
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string Contents(int fd) {
  std::string bytes;
  char buffer[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = ::read(fd, buffer, sizeof(buffer))) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

std::unique_ptr<orv::MimeMessage> Parsed(int fd) {
  std::unique_ptr<orv::MimeMessage> message;
  ::lseek(fd, 0, SEEK_SET);
  if (orv::MimeMessage::Parse(fd, message) != orv::S_OK) return nullptr;
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  const int in = MemoryFile(file.data(), file.size());
  if (in < 0) return 0;
  std::unique_ptr<orv::MimeMessage> message = Parsed(in);
  ::close(in);
  if (!message) return 0;
  const orv::MimeContent before = message->ReadContent();
  for (std::size_t i = 0; i < before.attachments.size(); ++i) {
    orv::Bytes bytes;
    static_cast<void>(message->AttachmentData(i, bytes));  // pending ones have none
  }
  const int change = data[0] % 8;
  const std::string text = before.subject.value_or("") + "\xE4\xB8\xAD";
  bool headersOnly = true;
  switch (change) {
    case 1:
      message->SetSender("\"" + text + "\"<me@example.cn>");
      message->SetDate(orv::FileTimeFromUnixMs(1222830245000), -480);
      break;
    case 2:
      message->SetSubject(text);
      break;
    case 3:
      message->SetRecipients({{orv::MAPI_TO, text, "b@example.org"}, {orv::MAPI_BCC, "", text}});
      break;
    case 4:
      message->SetServiceNumbers(7, static_cast<std::int32_t>(file.size()));
      break;
    case 5:
      // A body is UTF-8 text (the subject need not be).
      message->SetBody(before.body.value_or("") + "\xE4\xB8\xAD");
      headersOnly = false;
      break;
    case 6: {
      orv::MimeAttachmentWrite attachment;
      attachment.info.fileName = text + ".bin";
      attachment.info.pending = (data[0] & 0x80) != 0;
      attachment.info.pendingSize = 100;
      attachment.data.assign(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
      message->AddAttachment(attachment);
      headersOnly = false;
      break;
    }
    default:
      break;
  }
  const int out = MemoryFile(nullptr, 0);
  if (out < 0) return 0;
  if (message->WriteTo(out) != orv::S_OK) std::abort();
  const std::string written = Contents(out);
  std::unique_ptr<orv::MimeMessage> again = Parsed(out);
  ::close(out);
  if (!again) __builtin_trap();  // the store could no longer read its own file
  const orv::MimeContent after = again->ReadContent();
  if (change == 0 || change == 7) {
    if (written != file) __builtin_trap();
    return 0;
  }
  if (!headersOnly) {
    if (change == 5 && after.body != before.body.value_or("") + "\xE4\xB8\xAD") __builtin_trap();
    // The new attachment is found again. (A part with two Content-Type
    // headers may come back as an attachment of its own: GMime writes it
    // with one of them.)
    if (change == 6 && after.attachments.size() < before.attachments.size() + 1) {
      __builtin_trap();
    }
    return 0;
  }
  // Headers only: the body is the same, byte for byte, and so are the
  // headers that were not changed.
  if (after.body != before.body || after.attachments.size() != before.attachments.size() ||
      after.messageId != before.messageId) {
    __builtin_trap();
  }
  if (change != 2 && after.subject != before.subject) __builtin_trap();
  if (change != 1 && (after.sender != before.sender || after.date != before.date)) {
    __builtin_trap();
  }
  if (change != 3 && after.recipients.size() != before.recipients.size()) __builtin_trap();
  if (change == 4 && after.serviceMailId != 7) __builtin_trap();
  return 0;
}
