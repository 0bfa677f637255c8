/*
 * Turns the raw bytes of a mail into a Mail: GMime parses them, the header fields are cleaned and
 * copied, and a Reader then walks the MIME tree to choose one body and collect the rest as
 * attachments. Everything is gathered in a fresh Mail that replaces the caller's only at the end.
 * The formatting of address lists and times can also be called on its own.
 */
#include "service/mail/MailParser.h"

#include <gmime/gmime.h>

#include <array>
#include <cstdio>
#include <memory>

#include "platform/Time.h"
#include "store/GObjectPtr.h"
#include "store/HtmlText.h"
#include "store/MimeParts.h"
#include "store/MimeText.h"

namespace orv::service {
namespace {

// Fixed English names, as mail headers need whatever the locale. Index 0 is Sunday, to match
// `dayOfWeek`.
constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

using mime::Decoded;
using mime::IsAttachment;
using mime::IsType;
using mime::MimeTypeOf;
using mime::Written;

// Visits the parts depth first and fills one Mail. `haveBody_` goes from false to true once and is
// never reset, so each message needs a Reader of its own.
class Reader {
 public:
  explicit Reader(Mail& mail) : mail_(mail) {}

  void Walk(GMimeObject* object) {
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* multipart = GMIME_MULTIPART(object);
      const int count = g_mime_multipart_get_count(multipart);
      // An empty alternative falls through to the loop below, which then does nothing; this keeps
      // `count - 1` from becoming -1.
      if (IsType(object, "multipart", "alternative") && count > 0) {
        // The alternatives render one text; the plain one is the body.
        for (int i = 0; i < count; ++i) {
          GMimeObject* child = g_mime_multipart_get_part(multipart, i);
          // Only the chosen alternative is walked: of a plain and an HTML version, the HTML is
          // dropped. Once a body exists this test fails, and the HTML version or the last one is
          // taken instead.
          if (IsType(child, "text", "plain") && !haveBody_) return Walk(child);
        }
        // Without one an HTML alternative gives the body its text and is
        // kept as a part.
        for (int i = 0; i < count; ++i) {
          GMimeObject* child = g_mime_multipart_get_part(multipart, i);
          if (IsType(child, "text", "html") && GMIME_IS_PART(child)) return Walk(child);
        }
        // The last alternative may itself be a multipart, such as a multipart/related around HTML,
        // so it is walked like any other object and can still provide the body.
        return Walk(g_mime_multipart_get_part(multipart, count - 1));
      }
      for (int i = 0; i < count; ++i) Walk(g_mime_multipart_get_part(multipart, i));
      return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
      GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      if (inner == nullptr) return;
      const char* subject = g_mime_message_get_subject(inner);
      // FileName replaces slashes, so an inner subject "Re: a/b" gives the file "Re: a_b.eml".
      std::string fileName = subject != nullptr ? FileName(subject) : "";
      // An inner message GMime cannot write is attached empty.
      Attach((fileName.empty() ? "message" : fileName) + ".eml", "message/rfc822",
             Written(GMIME_OBJECT(inner)).value_or(""), "message/rfc822");
      return;
    }
    if (!GMIME_IS_PART(object)) return;
    GMimePart* part = GMIME_PART(object);
    // The first inline text part wins, even when it is empty; later ones become attachments. In a
    // multipart/mixed an HTML part that comes first takes the body in the same way, and a plain
    // part after it is attached.
    if (!haveBody_ && IsType(object, "text", "plain") && !IsAttachment(object)) {
      haveBody_ = true;
      const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
      mail_.body = mime::ToUtf8(Decoded(part), charset);
      return;
    }
    if (!haveBody_ && IsType(object, "text", "html") && !IsAttachment(object)) {
      // An HTML mail: its text is the body, the HTML itself a part beside it.
      haveBody_ = true;
      const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
      const std::string html = mime::ToUtf8(Decoded(part), charset);
      mail_.body = mime::HtmlToText(html);
      Attach(HtmlFileName(part), "text/html", html, "text/html");
      return;
    }
    const char* name = g_mime_part_get_filename(part);
    const char* description = g_mime_part_get_content_description(part);
    std::string fileName = name != nullptr ? FileName(name) : "";
    if (fileName.empty()) {
      // The number counts the attachments stored so far, named ones too: an unnamed text/plain
      // part after two attachments becomes "part3.txt".
      fileName = "part" + std::to_string(mail_.attachments.size() + 1) + Extension(object);
    }
    // The summary is the sender's description if there is one, else the type. Unlike the body, the
    // data does not go through ToUtf8, so a text file keeps its own charset.
    Attach(fileName,
           description != nullptr ? mime::CleanHeaderText(description) : MimeTypeOf(object),
           Decoded(part), MimeTypeOf(object));
  }

 private:
  // A header text as an attachment's name: no control characters, and a
  // name, never a path.
  static std::string FileName(std::string_view text) {
    std::string name = mime::CleanHeaderText(text);
    for (char& c : name) {
      if (c == '/' || c == '\\') c = '_';
    }
    return name;
  }

  std::string HtmlFileName(GMimePart* part) const {
    const char* name = g_mime_part_get_filename(part);
    const std::string given = name != nullptr ? FileName(name) : "";
    return given.empty() ? "part" + std::to_string(mail_.attachments.size() + 1) + ".html" : given;
  }

  static std::string Extension(GMimeObject* object) {
    // Tested before the wildcard, which covers HTML as well.
    if (IsType(object, "text", "html")) return ".html";
    if (IsType(object, "text", "*")) return ".txt";
    return ".bin";
  }

  void Attach(std::string fileName, std::string summary, std::string data,
              std::string contentType) {
    MailAttachment attachment;
    attachment.fileName = std::move(fileName);
    attachment.summary = std::move(summary);
    attachment.contentType = std::move(contentType);
    // Must be read before the move on the next line, after which the contents of `data` are
    // unspecified.
    attachment.length = static_cast<std::int64_t>(data.size());
    attachment.data = std::move(data);
    mail_.attachments.push_back(std::move(attachment));
  }

  Mail& mail_;
  bool haveBody_ = false;
};

// A header of the message as one clean line, bounded; empty without it.
std::string HeaderOf(GMimeMessage* message, const char* name) {
  const char* value = g_mime_object_get_header(GMIME_OBJECT(message), name);
  if (value == nullptr) return {};
  std::string text = mime::CleanHeaderText(value);
  const std::size_t first = text.find_first_not_of(' ');
  // A value of nothing but spaces has no first character to keep and is erased whole.
  text.erase(0, first == std::string::npos ? text.size() : first);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.size() > kMaxHeaderBytes) {
    // Of a long References the newest identities count: the start goes.
    const std::size_t cut = text.find(" <", text.size() - kMaxHeaderBytes);
    // Cuts only where an identity begins, so none is kept in part. With 2500 bytes the search
    // starts at 500; a match at 510 keeps the text from 511, which is 1989 bytes. Without a match
    // the header counts as absent.
    text = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  }
  return text;
}

MailHeaders HeadersOf(GMimeMessage* message) {
  MailHeaders headers;
  headers.messageId = HeaderOf(message, "Message-ID");
  headers.inReplyTo = HeaderOf(message, "In-Reply-To");
  headers.references = HeaderOf(message, "References");
  headers.replyTo = HeaderOf(message, "Reply-To");
  headers.listId = HeaderOf(message, "List-Id");
  headers.listPost = HeaderOf(message, "List-Post");
  return headers;
}

// Names and addresses are cleaned here because ClientAddressList itself changes nothing but the
// quotes in names.
std::string ListOf(InternetAddressList* list) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const mime::Address& address : mime::AddressesOf(list)) {
    entries.emplace_back(mime::CleanHeaderText(address.name),
                         mime::CleanHeaderText(address.address));
  }
  return ClientAddressList(entries);
}

}  // namespace

std::string ClientAddressList(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string list;
  for (const auto& [rawName, address] : entries) {
    std::string name = rawName;
    for (char& c : name) {
      if (c == '"') c = '\'';
    }
    std::string entry;
    if (!name.empty() && !address.empty()) {
      entry = "\"" + name + "\" <" + address + ">";
    } else {
      entry = name.empty() ? address : name;
    }
    // An entry with neither name nor address is skipped before the separator is added, so the list
    // never holds a stray ", ".
    if (entry.empty()) continue;
    if (!list.empty()) list += ", ";
    list += entry;
  }
  return list;
}

std::string MailTimeText(std::int64_t unixSeconds, int offsetMinutes) {
  // Shifts the instant by the offset and then splits it as if it were UTC, which gives the local
  // wall time: 03:04:05 UTC with 480 minutes becomes 11:04:05.
  const SystemTime local = SystemTimeFromFileTime(
      FileTimeFromUnixMs((unixSeconds + std::int64_t{offsetMinutes} * 60) * 1000));
  // The sign is printed on its own, so the digits need the absolute value: -210 gives 3 and 30,
  // written "-0330".
  const int zone = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  char text[64];
  // Months count from 1, so `(month + 11) % 12` maps 1 to index 0 and 12 to index 11. The
  // remainders also keep the indexes inside the tables.
  std::snprintf(text, sizeof(text), "%s, %d %s %d %02d:%02d:%02d %c%02d%02d",
                kWeekdays[local.dayOfWeek % 7], local.day, kMonths[(local.month + 11) % 12],
                local.year, local.hour, local.minute, local.second, offsetMinutes < 0 ? '-' : '+',
                zone / 60, zone % 60);
  return text;
}

bool ParseDeliveredMail(std::string_view bytes, Mail& mail) {
  GMimeParserOptions* options = mime::ParserOptions();
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options));
  if (!message) return false;
  // Filled apart from `mail`, which therefore stays unchanged when the function returns false.
  Mail parsed;
  if (const char* subject = g_mime_message_get_subject(message.get())) {
    parsed.subject = mime::CleanHeaderText(subject);
  }
  if (GDateTime* date = g_mime_message_get_date(message.get())) {
    // GLib gives the offset in microseconds: 28800000000 for +0800, divided by 60000000, is 480
    // minutes.
    parsed.time = MailTimeText(g_date_time_to_unix(date),
                               static_cast<int>(g_date_time_get_utc_offset(date) / 60000000));
  }
  parsed.from = ListOf(g_mime_message_get_from(message.get()));
  parsed.to = ListOf(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO));
  parsed.cc = ListOf(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_CC));
  parsed.bcc = ListOf(g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_BCC));
  parsed.headers = HeadersOf(message.get());
  if (GMimeObject* top = g_mime_message_get_mime_part(message.get())) Reader(parsed).Walk(top);
  // Counts bytes of the converted UTF-8 text, not characters and not the size in the message.
  parsed.bodyLength = static_cast<std::int64_t>(parsed.body.size());
  // The bytes do not carry this value, so the caller's is saved from the assignment below. Every
  // other field set before the call is replaced.
  parsed.rss = mail.rss;
  mail = std::move(parsed);
  return true;
}

}  // namespace orv::service
