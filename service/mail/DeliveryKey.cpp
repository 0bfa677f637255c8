/*
 * Parses the message only to read its Message-ID and falls back to a digest of the raw bytes when
 * GMime cannot parse them or Usable turns the ID down, as it does at 251 bytes.
 */
#include "service/mail/DeliveryKey.h"

#include <gmime/gmime.h>

#include "service/base/Credentials.h"
#include "service/base/PasswordHash.h"
#include "store/GObjectPtr.h"
#include "store/MimeText.h"

namespace orv::service {
namespace {

constexpr std::size_t kMaxMessageIdBytes = 250;

bool Usable(std::string_view id) {
  return !id.empty() && id.size() <= kMaxMessageIdBytes && !HasControlCharacter(id);
}

}  // namespace

std::string DeliveryKey(std::string_view bytes) {
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), mime::ParserOptions()));
  const char* id = message ? g_mime_message_get_message_id(message.get()) : nullptr;
  // The differing prefixes keep an ID that looks like a digest from matching one.
  if (id != nullptr && Usable(id)) return std::string("message-id:") + id;
  return "sha256:" + Sha256Hex(bytes);
}

}  // namespace orv::service
