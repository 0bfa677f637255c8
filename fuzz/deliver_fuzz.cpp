// fuzz_deliver: arbitrary bytes as the message a mail server hands to
// `orvantide-service deliver`, read into the mail the service keeps. Every
// text of the head and every attachment's name and summary reaches the
// client's protocol: none may carry a control character, and an
// attachment's name is never a path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "service/mail/MailParser.h"

namespace {

bool HasControl(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  orv::service::Mail mail;
  if (!orv::service::ParseDeliveredMail(bytes, mail)) return 0;
  for (const std::string* text : {&mail.subject, &mail.from, &mail.to, &mail.cc, &mail.bcc}) {
    if (HasControl(*text)) __builtin_trap();
  }
  if (mail.bodyLength != static_cast<std::int64_t>(mail.body.size())) __builtin_trap();
  for (const orv::service::MailAttachment& attachment : mail.attachments) {
    if (attachment.fileName.empty() || HasControl(attachment.fileName) ||
        HasControl(attachment.summary) ||
        attachment.fileName.find_first_of("/\\") != std::string::npos ||
        attachment.length != static_cast<std::int64_t>(attachment.data.size())) {
      __builtin_trap();
    }
  }
  return 0;
}
