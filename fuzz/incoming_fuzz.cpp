// fuzz_incoming: arbitrary bytes as the mail family's answers, read by the
// element reader and written by the IncomingMailWriter into a real Maildir
// in a temporary directory. The first byte chooses the "download" setting
// (1..3); the rest is the answer's
// document, then the binary parts, each after a line "--part--". A new
// mail is written whole or not at all; the body and attachment answers are
// read as pieces. Each input starts from an empty Inbox.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/Settings.h"
#include "device/IMailAlert.h"
#include "fuzz/FuzzMaildir.h"
#include "mailstore/IncomingMailWriter.h"
#include "platform/LogSink.h"
#include "protocol/MailElement.h"
#include "transport/StreamBuffer.h"

namespace {

class NoAlert final : public orv::IMailAlert {
 public:
  void PlayAlert(orv::AlertRequest) override {}
  void Vibrate() override {}
};

orv::fuzz::FuzzMaildir& Maildir() {
  static orv::fuzz::FuzzMaildir maildir("fuzz_incoming");
  return maildir;
}

constexpr std::string_view kPartLine = "\n--part--\n";

// The document and the parts of one answer.
void Split(std::string_view bytes, orv::Response& response, std::string& document) {
  std::size_t end = bytes.find(kPartLine);
  document = std::string(bytes.substr(0, end));
  std::uint16_t index = 1;
  while (end != std::string_view::npos && index < 64) {
    const std::size_t start = end + kPartLine.size();
    end = bytes.find(kPartLine, start);
    const std::string_view data =
        bytes.substr(start, end == std::string_view::npos ? end : end - start);
    orv::PartRecord part;
    part.index = index++;
    part.length = static_cast<std::uint32_t>(data.size());
    auto buffer = std::make_unique<orv::StreamBuffer>(data.size() + 1);
    if (!data.empty()) buffer->Write(data.data(), static_cast<int>(data.size()));
    part.data = std::move(buffer);
    response.parts.push_back(std::move(part));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static orv::DiscardLogSink discard;
  orv::SetLogSink(&discard);
  Maildir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  orv::Response response;
  std::string document;
  Split(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), response, document);
  response.document.Parse(document.data(), document.size());
  if (response.document.Error() || response.document.FirstChildElement("mxml") == nullptr) {
    return 0;  // the container reader refuses it as unreadable
  }
  orv::BodyPiece piece;
  static_cast<void>(orv::ReadBodyPiece(response, piece));  // none without a part
  std::string bytes;
  static_cast<void>(orv::ReadAttachmentPiece(response, bytes));  // the same

  orv::IncomingMail mail;
  orv::ServiceExtensions offered;
  offered.headers = (data[0] & 0x80) != 0;
  if (orv::ReadIncomingMail(response, offered, mail) != orv::S_OK) return 0;
  orv::Settings settings;
  settings.Lock()->sync.download = 1 + data[0] % 3;
  NoAlert alert;
  orv::IncomingMailWriter writer(Maildir().service(), settings, alert);
  const orv::Result written = writer.WriteNewMail(mail, false);
  const std::size_t stored = Maildir().Messages(orv::PR_CE_IPM_INBOX_ENTRYID).size();
  // A mail is stored whole or not at all; one without head is not stored.
  if (stored != (written == orv::S_OK && mail.hasHead ? 1u : 0u)) __builtin_trap();
  Maildir().Empty(orv::PR_CE_IPM_INBOX_ENTRYID);
  return 0;
}
