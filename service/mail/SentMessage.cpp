/*
 * Builds the MIME message for a mail the client sends, together with the envelope, the list of
 * addresses it is delivered to. Address lists are parsed first, since a mail without a deliverable
 * recipient is given up before anything else is built. Headers, text and attachments are then put
 * into one GMime message and written out as a string. `built` is filled only after that has
 * succeeded.
 */
#include "service/mail/SentMessage.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "store/GObjectPtr.h"
#include "store/MimeParts.h"
#include "store/MimeText.h"
#include "store/MimeType.h"

namespace orv::service {
namespace {

std::string Lower(std::string text) {
  // The cast matters where char is signed: tolower is undefined for negative values such as the
  // bytes of UTF-8 text.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Adds the addresses of `list` (the client's form) to the header list
// `header` (none for Bcc), and those with a domain to the envelope, each
// address once.
void AddList(const std::string& list, InternetAddressList* header, GMimeParserOptions* options,
             std::vector<std::string>& recipients) {
  const std::string clean = mime::CleanHeaderText(list);
  GPtr<InternetAddressList> parsed(internet_address_list_parse(options, clean.c_str()));
  if (!parsed) return;
  for (const mime::Address& address : mime::AddressesOf(parsed.get())) {
    // Only an address with a domain can be delivered to.
    if (address.address.find('@', 1) == std::string::npos) continue;
    // Compared in lower case but stored as typed, so the first spelling is kept. To, Cc and Bcc
    // share one list, so an address named in two of them is delivered to once.
    const std::string key = Lower(address.address);
    const bool seen = std::any_of(recipients.begin(), recipients.end(),
                                  [&](const std::string& r) { return Lower(r) == key; });
    if (!seen) recipients.push_back(address.address);
  }
  // The header gets the whole parsed list, including duplicates and entries without a domain that
  // the envelope leaves out.
  if (header != nullptr) internet_address_list_append(header, parsed.get());
}

// The body's bytes, every one of them (NUL bytes too), as UTF-8 text: plain
// ASCII as it is, anything else in base64.
GMimeObject* TextPart(const std::string& body) {
  GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(body.data(), body.size()));
  // The stream holds the plain bytes; the encoding set on the part below is applied when the
  // message is written.
  GPtr<GMimeDataWrapper> content(
      g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(text), content.get());
  g_mime_text_part_set_charset(text, "utf-8");
  // NUL counts as not ASCII here. A body with "é", the bytes C3 A9 in UTF-8, fails the test too
  // and goes out in base64.
  const bool ascii = std::all_of(body.begin(), body.end(), [](char c) {
    return c != '\0' && static_cast<unsigned char>(c) < 0x80;
  });
  g_mime_part_set_content_encoding(
      GMIME_PART(text), ascii ? GMIME_CONTENT_ENCODING_7BIT : GMIME_CONTENT_ENCODING_BASE64);
  return GMIME_OBJECT(text);
}

GMimeObject* AttachmentPart(const SentAttachment& attachment) {
  // Without a type from the client the name says it, as far as it can.
  std::string type = mime::IsMimeType(attachment.contentType)
                         ? attachment.contentType
                         : mime::TypeOfFileName(mime::CleanHeaderText(attachment.fileName));
  if (g_ascii_strcasecmp(type.c_str(), "message/rfc822") == 0) {
    GPtr<GMimeStream> data(
        g_mime_stream_mem_new_with_buffer(attachment.data.data(), attachment.data.size()));
    GMimeObject* forwarded =
        mime::ForwardedMailPart(data.get(), mime::CleanHeaderText(attachment.fileName));
    // A mail that parses is sent as a real message part, and the generic code below is skipped.
    if (forwarded != nullptr) return forwarded;
    type = "application/octet-stream";  // bytes that are no message
  }
  // Splits the type for GMime: "image/png" has its slash at 5 and gives "image" and "png".
  const std::size_t slash = type.find('/');
  GMimePart* part =
      g_mime_part_new_with_type(type.substr(0, slash).c_str(), type.substr(slash + 1).c_str());
  GPtr<GMimeStream> stream(
      g_mime_stream_mem_new_with_buffer(attachment.data.data(), attachment.data.size()));
  GPtr<GMimeDataWrapper> content(
      g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part, content.get());
  // Attachments can hold any bytes, and base64 carries them unchanged over mail systems that take
  // only short ASCII lines.
  g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
  mime::LabelUtf8Text(part, attachment.data);
  // Tells the reader that this is a file, so that an attached text is not taken for the body of
  // the mail.
  g_mime_object_set_disposition(GMIME_OBJECT(part), "attachment");
  const std::string name = mime::CleanHeaderText(attachment.fileName);
  if (!name.empty()) g_mime_part_set_filename(part, name.c_str());
  return GMIME_OBJECT(part);
}

}  // namespace

bool BuildSentMessage(const SentMail& mail, BuiltMessage& built) {
  GMimeParserOptions* options = mime::ParserOptions();
  GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
  std::vector<std::string> recipients;
  // Takes the addresses of From and Reply-To, which belong in headers but must not receive the
  // mail.
  std::vector<std::string> unused;
  AddList(mail.from, g_mime_message_get_from(message.get()), options, unused);
  AddList(mail.to, g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO), options,
          recipients);
  AddList(mail.cc, g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_CC), options,
          recipients);
  // With no header list the Bcc addresses reach only the envelope, so the other recipients cannot
  // see them.
  AddList(mail.bcc, nullptr, options, recipients);
  if (recipients.empty()) return false;

  GDateTime* date = g_mime_utils_header_decode_date(mime::CleanHeaderText(mail.time).c_str());
  // A missing or unreadable time falls back to the current one. Either way `date` is a reference
  // owned here, released after the message has taken its own.
  if (date == nullptr) date = g_date_time_new_now_utc();
  g_mime_message_set_date(message.get(), date);
  g_date_time_unref(date);
  g_mime_message_set_subject(message.get(), mime::CleanHeaderText(mail.subject).c_str(), "utf-8");
  // The client's own Message-ID when it gave one: the mail is the same at
  // every attempt, and replies thread under it.
  std::string given = mime::CleanHeaderText(mail.messageId);
  // GMime adds the angle brackets itself, so they are stripped here. "<>" has a size of 2 and
  // nothing inside, so it gets a generated ID like a missing one.
  if (given.size() > 2 && given.front() == '<' && given.back() == '>') {
    g_mime_message_set_message_id(message.get(), given.substr(1, given.size() - 2).c_str());
  } else {
    gchar* id = g_mime_utils_generate_message_id("orvantide-service.invalid");
    g_mime_message_set_message_id(message.get(), id);
    g_free(id);
  }

  // The headers that thread the mail under the one it answers.
  AddList(mail.replyTo, g_mime_message_get_reply_to(message.get()), options, unused);
  const std::pair<const char*, const std::string*> threading[] = {{"In-Reply-To", &mail.inReplyTo},
                                                                  {"References", &mail.references}};
  for (const auto& [name, value] : threading) {
    const std::string clean = mime::CleanHeaderText(*value);
    // A value that is empty or only spaces adds no header at all.
    if (clean.find_first_not_of(' ') != std::string::npos) {
      g_mime_object_set_header(GMIME_OBJECT(message.get()), name, clean.c_str(), "utf-8");
    }
  }

  GPtr<GMimeObject> text(TextPart(mail.body));
  // Without attachments the text part is the whole content, and no multipart is wrapped around it.
  if (mail.attachments.empty()) {
    g_mime_message_set_mime_part(message.get(), text.get());
  } else {
    GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
    g_mime_multipart_add(mixed.get(), text.get());
    for (const SentAttachment& attachment : mail.attachments) {
      // The multipart takes its own reference, so this one can go at the end of each round.
      GPtr<GMimeObject> part(AttachmentPart(attachment));
      g_mime_multipart_add(mixed.get(), part.get());
    }
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
  }
  gchar* bytes = g_mime_object_to_string(GMIME_OBJECT(message.get()), nullptr);
  if (bytes == nullptr) return false;
  // Copies up to the first NUL. A raw NUL in the body would cut the message short here, which the
  // base64 chosen in TextPart prevents.
  built.bytes = bytes;
  g_free(bytes);
  built.recipients = std::move(recipients);
  return true;
}

}  // namespace orv::service
