// bench_store [DIR]: the Maildir store under the client's load, in a fresh
// directory below DIR (default: the current directory; use a real disk,
// fsync on a RAM disk costs nothing).
//   1. 1000 received mails of 10 KB written into the Inbox the way the
//      incoming-mail writer does (each one flushed to disk): mails per second.
//   2. One mail whose 10 MB attachment arrives in 51200-byte pieces, each
//      appended and measured the way the attachment download does: bytes
//      written per attachment byte (from /proc/self/io) and time.
// Prints peak resident memory at the end.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/Log.h"
#include "mailstore/ClientStore.h"
#include "platform/LogSink.h"
#include "store/maildir/MaildirService.h"

namespace {

using namespace orv;
using Clock = std::chrono::steady_clock;

constexpr int kMails = 1000;
constexpr std::size_t kMailBytes = 10 * 1024;
constexpr std::int32_t kAttachmentBytes = 10 * 1024 * 1024;
constexpr std::size_t kPiece = 51200;

struct Io {
  long long wchar = 0;       // bytes handed to write()
  long long writeBytes = 0;  // bytes sent to the storage layer
};

Io ReadIo() {
  Io io;
  std::ifstream in("/proc/self/io");
  std::string key;
  long long value = 0;
  while (in >> key >> value) {
    if (key == "wchar:") io.wchar = value;
    if (key == "write_bytes:") io.writeBytes = value;
  }
  return io;
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// A step that fails makes the measurement meaningless: says which and ends.
void Require(Result result, const char* step) {
  if (result == S_OK) return;
  std::fprintf(stderr, "%s failed: %d\n", step, static_cast<int>(result));
  std::exit(1);
}

// Writes `data` into the property stream (after what it holds, with `append`).
void WriteData(IMapiProp& object, PropTag tag, const std::string& data, StreamAccess access,
               bool append) {
  std::unique_ptr<IPropertyStream> stream;
  std::uint64_t position = 0;
  std::size_t written = 0;
  Result result = object.OpenProperty(tag, access, stream);
  if (result == S_OK && append) result = stream->Seek(0, SeekOrigin::kEnd, position);
  if (result == S_OK) result = stream->Write(data.data(), data.size(), written);
  if (result == S_OK) result = stream->Commit();
  if (result != S_OK) std::fprintf(stderr, "a stream write failed: %d\n", static_cast<int>(result));
}

void WriteReceivedMail(IMapiFolder& inbox, int n, const std::string& body) {
  std::unique_ptr<IMessage> message;
  Require(inbox.CreateMessage(message), "CreateMessage");
  Require(
      message->SetProps({PropValue::Long(PROP_SERVICE_MAIL_ID, n),
                         PropValue::Time(PR_MESSAGE_DELIVERY_TIME, 128673038450000000ull),
                         PropValue::Text(PR_SUBJECT, "测试邮件 " + std::to_string(n)),
                         PropValue::Text(PR_SENDER_EMAIL_ADDRESS, "\"张三\"<zhang@example.com>")}),
      "SetProps");
  Require(message->ModifyRecipients({{MAPI_TO, "李四", "li@example.com", "SMTP"}}),
          "ModifyRecipients");
  Require(message->SetProps(
              {PropValue::Long(PR_MESSAGE_FLAGS, 0),
               PropValue::Long(PROP_BODY_FULL_LENGTH, static_cast<std::int32_t>(body.size()))}),
          "SetProps");
  WriteData(*message, PR_BODY, body, StreamAccess::kCreateModify, false);
  if (message->SaveChanges() != S_OK) std::fprintf(stderr, "mail %d was not saved\n", n);
}

// One piece as the download appends it: open, seek to the end, write,
// commit, measure by reading through in 128-byte pieces, release.
std::size_t AppendPiece(IMsgStore& store, const EntryId& id, const std::string& piece) {
  std::unique_ptr<IMessage> message;
  std::unique_ptr<IAttach> attach;
  Require(store.OpenMessage(id, message), "OpenMessage");
  Require(message->OpenAttach(0, attach), "OpenAttach");
  WriteData(*attach, PR_ATTACH_DATA_BIN, piece, StreamAccess::kModify, true);
  std::unique_ptr<IPropertyStream> stream;
  Require(attach->OpenProperty(PR_ATTACH_DATA_BIN, StreamAccess::kRead, stream), "OpenProperty");
  char buffer[128];
  std::size_t read = 0, total = 0;
  while (stream->Read(buffer, sizeof(buffer), read) == S_OK && read > 0) total += read;
  if (total >= static_cast<std::size_t>(kAttachmentBytes)) {
    Require(attach->SetProps({PropValue::Long(PROP_ATTACH_STATUS, 0)}), "SetProps");
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::current_path();
  const fs::path dir = base / ("bench-store-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  FileLogSink log(dir.string() + "/");
  SetLogSink(&log);
  const std::string mailRoot = dir.string() + "/mail/";
  int status = 0;
  {
    MaildirMessageService service(mailRoot);
    std::unique_ptr<IMsgSession> session;
    std::unique_ptr<IMsgStore> store;
    std::unique_ptr<IMapiFolder> inbox;
    if (service.ProvisionStore(kClientStoreName) != S_OK || service.Logon(session) != S_OK ||
        FindClientStore(*session, store) != S_OK ||
        OpenStoreFolder(*store, PR_CE_IPM_INBOX_ENTRYID, inbox) != S_OK) {
      std::fprintf(stderr, "the store could not be created in %s\n", mailRoot.c_str());
      return 1;
    }

    // Whole lines of text, as a received mail's body is, padded to the size.
    const std::string line = "这是一封测试邮件的正文。This is the body of a test mail.\n";
    std::string body;
    while (body.size() + line.size() < kMailBytes) body += line;
    body += std::string(kMailBytes - body.size() - 1, '.') + "\n";
    const auto mailsStart = Clock::now();
    for (int n = 0; n < kMails; ++n) WriteReceivedMail(*inbox, n, body);
    const double mailSeconds = Seconds(mailsStart);
    std::printf("received mails: %d of %zu bytes in %.2f s: %.0f mails/s\n", kMails, kMailBytes,
                mailSeconds, kMails / mailSeconds);

    std::unique_ptr<IMessage> message;
    Require(inbox->CreateMessage(message), "CreateMessage");
    Require(message->SetProps({PropValue::Long(PROP_SERVICE_MAIL_ID, 99999),
                               PropValue::Text(PR_SUBJECT, "big attachment")}),
            "SetProps");
    std::int32_t number = 0;
    std::unique_ptr<IAttach> attach;
    Require(message->CreateAttach(number, attach), "CreateAttach");
    Require(
        attach->SetProps(
            {PropValue::Text(PR_ATTACH_FILENAME, "big.bin"), PropValue::Long(PROP_ATTACH_ORDER, 2),
             PropValue::Long(PR_ATTACH_SIZE, kAttachmentBytes),
             PropValue::Long(PROP_ATTACH_STATUS, ATTACH_STATUS_CLIENT | ATTACH_STATUS_INCOMPLETE)}),
        "SetProps");
    attach.reset();
    Require(message->SaveChanges(), "SaveChanges");
    std::vector<PropValue> idValue;
    Require(message->GetProps({PR_ENTRYID}, idValue), "GetProps");
    const EntryId id = idValue.at(0).AsBinary();
    message.reset();

    std::string piece(kPiece, '\0');
    for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 131 + 7);
    const Io before = ReadIo();
    const auto attachmentStart = Clock::now();
    std::size_t stored = 0;
    int pieces = 0;
    while (stored < static_cast<std::size_t>(kAttachmentBytes)) {
      const std::size_t length = std::min(kPiece, kAttachmentBytes - stored);
      stored = AppendPiece(*store, id, piece.substr(0, length));
      ++pieces;
    }
    const double attachmentSeconds = Seconds(attachmentStart);
    const Io after = ReadIo();
    std::printf("attachment: %d bytes in %d pieces of %zu in %.2f s\n", kAttachmentBytes, pieces,
                kPiece, attachmentSeconds);
    std::printf(
        "  written per attachment byte: %.2f to disk (write_bytes), %.2f by write() (wchar)\n",
        static_cast<double>(after.writeBytes - before.writeBytes) / kAttachmentBytes,
        static_cast<double>(after.wchar - before.wchar) / kAttachmentBytes);
    if (stored != static_cast<std::size_t>(kAttachmentBytes)) status = 1;
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %.1f MiB\n", usage.ru_maxrss / 1024.0);
  fs::remove_all(dir);
  SetLogSink(nullptr);
  return status;
}
