#include "store/maildir/MimeMessage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "store/GObjectPtr.h"
#include "store/MimeParts.h"
#include "store/MimeText.h"
#include "store/MimeType.h"
#include "store/maildir/BodyEncoding.h"
#include "store/maildir/MaildirFiles.h"

namespace orv {
namespace {

using mime::Address;
using mime::IsAttachment;
using mime::IsType;

constexpr char kMailIdHeader[] = "X-Orvantide-Mail-Id";
constexpr char kBodyLengthHeader[] = "X-Orvantide-Body-Length";
constexpr char kOrderHeader[] = "X-Orvantide-Order";
constexpr char kStoredIdHeader[] = "X-Orvantide-Stored-Id";
constexpr char kBodyMarkerHeader[] = "X-Orvantide-Body-Marker";
// A part that stands for an attachment whose data has not arrived: its
// announced size, type and file name.
constexpr char kPendingHeader[] = "X-Orvantide-Pending";
constexpr char kPendingTypeHeader[] = "X-Orvantide-Pending-Type";
constexpr char kPendingNameHeader[] = "X-Orvantide-Pending-Name";
constexpr std::pair<const char*, std::optional<std::string> MimeThreading::*> kThreadingHeaders[] =
    {{"In-Reply-To", &MimeThreading::inReplyTo},
     {"References", &MimeThreading::references},
     {"Reply-To", &MimeThreading::replyTo},
     {"List-Id", &MimeThreading::listId},
     {"List-Post", &MimeThreading::listPost}};

std::optional<std::int32_t> NumberHeader(GMimeObject* object, const char* name) {
  const char* value = g_mime_object_get_header(object, name);
  if (value == nullptr) return std::nullopt;
  char* end = nullptr;
  const long long number = std::strtoll(value, &end, 10);
  if (end == value || number < INT32_MIN || number > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(number);
}

// Whether the header changed: a header that already holds the number is
// left where it is.
bool SetNumberHeader(GMimeObject* object, const char* name, std::optional<std::int32_t> number) {
  const char* now = g_mime_object_get_header(object, name);
  if (number ? now != nullptr && std::to_string(*number) == now : now == nullptr) return false;
  g_mime_object_remove_header(object, name);
  if (number) g_mime_object_set_header(object, name, std::to_string(*number).c_str(), nullptr);
  return true;
}

// Where the field `name` starts in `block`: at `offset`, where GMime says it
// does, or else at the next line that begins with the name and a colon
// (after lines it did not take as headers GMime may give an earlier
// offset). npos when there is none.
std::size_t FieldAt(const std::string& block, const char* name, std::size_t offset) {
  const std::size_t length = std::strlen(name);
  for (std::size_t at = offset; at < block.size();) {
    if ((at == 0 || block[at - 1] == '\n') &&
        g_ascii_strncasecmp(block.c_str() + at, name, length) == 0) {
      const std::size_t colon = block.find_first_not_of(" \t", at + length);
      if (colon != std::string::npos && block[colon] == ':') return at;
    }
    const std::size_t newline = block.find('\n', at);
    if (newline == std::string::npos) break;
    at = newline + 1;
  }
  return std::string::npos;
}

// Where a header field that starts at `offset` of `block` ends: after its
// line and the folded lines that continue it.
std::size_t FieldEnd(const std::string& block, std::size_t offset) {
  std::size_t end = offset;
  do {
    const std::size_t newline = block.find('\n', end);
    end = newline == std::string::npos ? block.size() : newline + 1;
  } while (end < block.size() && (block[end] == ' ' || block[end] == '\t'));
  return end;
}

// The header as GMime writes it, in the line ends of the file.
std::string HeaderText(GMimeHeader* header, bool crlf) {
  GPtr<GMimeStream> stream(g_mime_stream_mem_new());
  g_mime_header_write_to_stream(header, nullptr, stream.get());
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
  const std::string_view written(reinterpret_cast<const char*>(bytes->data), bytes->len);
  std::string text;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n') continue;
    if (written[i] == '\n' && crlf) text += '\r';
    text += written[i];
  }
  if (!text.empty() && text.back() != '\n') text += crlf ? "\r\n" : "\n";
  return text;
}

// GMime keeps a header value only up to a NUL byte, and then without the
// line's end: written again, such a header would run into the empty line
// after it. Each header of `object` and of the parts below it ends its line.
// Setting a value makes GMime read the header again (a Content-Type gives
// the part its type), so the last copy of a mended header is set again
// after it, as the parser read them.
void EndHeaderLines(GMimeObject* object) {
  if (object == nullptr) return;
  GMimeHeaderList* list = g_mime_object_get_header_list(object);
  const int count = g_mime_header_list_get_count(list);
  for (int i = 0; i < count; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
    const char* raw = g_mime_header_get_raw_value(header);
    const std::size_t length = raw != nullptr ? std::strlen(raw) : 0;
    if (length != 0 && raw[length - 1] == '\n') continue;
    g_mime_header_set_raw_value(header, (std::string(raw != nullptr ? raw : "") + "\n").c_str());
    for (int later = count - 1; later > i; --later) {
      GMimeHeader* last = g_mime_header_list_get_header_at(list, later);
      if (g_ascii_strcasecmp(g_mime_header_get_name(last), g_mime_header_get_name(header)) != 0) {
        continue;
      }
      const std::string value = g_mime_header_get_raw_value(last);
      g_mime_header_set_raw_value(last, value.c_str());
      break;
    }
  }
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
      EndHeaderLines(g_mime_multipart_get_part(multipart, i));
    }
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (inner != nullptr) {
      EndHeaderLines(GMIME_OBJECT(inner));
      EndHeaderLines(g_mime_message_get_mime_part(inner));
    }
  }
}

// GMime writes a parameter with an empty value as `name=`, which no parser
// reads back, and the parameters after it are lost with it (a new boundary
// among them). A part that is written anew drops those that carry nothing.
void DropEmptyParameters(GMimeObject* object) {
  GMimeParamList* list = g_mime_content_type_get_parameters(g_mime_object_get_content_type(object));
  for (int i = g_mime_param_list_length(list) - 1; i >= 0; --i) {
    const char* value = g_mime_param_get_value(g_mime_param_list_get_parameter_at(list, i));
    if (value == nullptr || *value == '\0') g_mime_param_list_remove_at(list, i);
  }
}

// Whether `text` holds a line that begins with `--` and one of `boundaries`.
bool HoldsBoundaryLine(const char* text, const std::vector<std::string>& boundaries) {
  if (text == nullptr) return false;
  const std::string_view all(text);
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = std::min(all.find('\n', start), all.size());
    const std::string_view line = all.substr(start, end - start);
    for (const std::string& boundary : boundaries) {
      if (!boundary.empty() && line.size() >= boundary.size() + 2 && line.substr(0, 2) == "--" &&
          line.substr(2, boundary.size()) == boundary) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

// A message whose content GMime writes anew must read back as the same
// tree. A preamble or epilogue GMime kept only up to a NUL byte can end in
// a boundary line (of its multipart or of one around it, attached messages
// included); such a text, which no reader shows, is left out. Every
// multipart ends with its end boundary, so that its last part's content
// does not run on into the line end after it.
void MendBoundaries(GMimeObject* object, std::vector<std::string>& enclosing) {
  if (GMIME_IS_MESSAGE_PART(object)) {
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    GMimeObject* part = inner != nullptr ? g_mime_message_get_mime_part(inner) : nullptr;
    if (part != nullptr) MendBoundaries(part, enclosing);
    return;
  }
  if (!GMIME_IS_MULTIPART(object)) return;
  GMimeMultipart* multipart = GMIME_MULTIPART(object);
  const char* own = g_mime_multipart_get_boundary(multipart);
  enclosing.emplace_back(own != nullptr ? own : "");
  if (HoldsBoundaryLine(g_mime_multipart_get_prologue(multipart), enclosing)) {
    g_mime_multipart_set_prologue(multipart, nullptr);
  }
  if (HoldsBoundaryLine(g_mime_multipart_get_epilogue(multipart), enclosing)) {
    g_mime_multipart_set_epilogue(multipart, nullptr);
  }
  multipart->write_end_boundary = TRUE;
  for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
    MendBoundaries(g_mime_multipart_get_part(multipart, i), enclosing);
  }
  enclosing.pop_back();
}

// Whether GMime reads `bytes` as a message, as the store reads its files.
bool ReadsAsMessage(std::string_view bytes) {
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), mime::ParserOptions()));
  return message != nullptr;
}

bool ReadsAsMessage(const GByteArray& bytes) {
  return ReadsAsMessage(std::string_view(reinterpret_cast<const char*>(bytes.data), bytes.len));
}

// Whether `line` begins a header: a field name, then a colon.
bool BeginsHeader(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] > ' ' && line[i] < 0x7f && line[i] != ':') ++i;
  return i > 0 && i < line.size() && line[i] == ':';
}

std::string WithoutLeadingLinesThatAreNoHeader(std::string block) {
  std::size_t start = 0;
  for (std::size_t end; (end = block.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string_view line = std::string_view(block).substr(start, end - start);
    if (line.empty() || line == "\r" || BeginsHeader(line)) break;  // the empty line ends them
  }
  return block.substr(start);
}

GMimePart* NewPart(const std::string& contentType) {
  const auto slash = contentType.find('/');
  return g_mime_part_new_with_type(contentType.substr(0, slash).c_str(),
                                   contentType.substr(slash + 1).c_str());
}

// A name that is nothing once cleaned stays out: `name=` with no value is
// no valid parameter.
void SetFileName(GMimePart* part, const std::string& fileName) {
  const std::string name = mime::CleanHeaderText(fileName);
  if (name.find_first_not_of(' ') != std::string::npos)
    g_mime_part_set_filename(part, name.c_str());
}

void DescribePart(GMimePart* part, const MimeAttachment& info) {
  SetFileName(part, info.fileName);
  if (!info.description.empty()) {
    g_mime_part_set_content_description(part, mime::CleanHeaderText(info.description).c_str());
  }
  SetNumberHeader(GMIME_OBJECT(part), kOrderHeader, info.order);
}

bool IsRfc822(const std::string& contentType) {
  return g_ascii_strcasecmp(contentType.c_str(), "message/rfc822") == 0;
}

// The data of a complete attachment: its file, or else the bytes it holds
// (`inMemory`).
GPtr<GMimeStream> DataOf(const MimeAttachmentWrite& write, bool& inMemory) {
  GPtr<GMimeStream> stream;
  if (!write.dataPath.empty()) {
    stream.reset(g_mime_stream_fs_open(write.dataPath.c_str(), O_RDONLY | O_CLOEXEC, 0, nullptr));
  }
  inMemory = !stream;
  if (inMemory) {
    stream.reset(g_mime_stream_mem_new_with_buffer(reinterpret_cast<const char*>(write.data.data()),
                                                   write.data.size()));
  }
  return stream;
}

// A complete attachment that is a mail as the message part it is; null when
// its data holds no message.
GMimeObject* ForwardedPart(const MimeAttachmentWrite& write) {
  bool inMemory = false;
  GPtr<GMimeStream> stream = DataOf(write, inMemory);
  const std::string name = mime::CleanHeaderText(write.info.fileName);
  GMimeObject* part = mime::ForwardedMailPart(stream.get(), name);
  if (part == nullptr) return nullptr;
  if (!write.info.description.empty()) {
    g_mime_object_set_header(part, "Content-Description",
                             mime::CleanHeaderText(write.info.description).c_str(), nullptr);
  }
  SetNumberHeader(part, kOrderHeader, write.info.order);
  return part;
}

bool IsPendingPart(GMimeObject* part) {
  return g_mime_object_get_header(part, kPendingHeader) != nullptr;
}

// An attachment whose data has not arrived: a short text a mail program
// shows (its name, type, size and how to fetch it), with headers that keep
// them for the store.
GMimeObject* PendingPart(const MimeAttachment& info, const std::string& contentType) {
  const std::string name = mime::CleanHeaderText(info.fileName);
  const std::string note = info.note.empty() ? name + " (" + contentType + ", " +
                                                   std::to_string(info.pendingSize) + " bytes)\n"
                                             : info.note;
  GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
  g_mime_text_part_set_text(text, note.c_str());
  GMimeObject* object = GMIME_OBJECT(text);
  g_mime_part_set_content_encoding(
      GMIME_PART(text),
      g_mime_part_get_best_content_encoding(GMIME_PART(text), GMIME_ENCODING_CONSTRAINT_7BIT));
  g_mime_object_set_disposition(object, "attachment");
  g_mime_object_set_header(object, kPendingHeader, std::to_string(info.pendingSize).c_str(),
                           nullptr);
  g_mime_object_set_header(object, kPendingTypeHeader, contentType.c_str(), nullptr);
  if (!name.empty()) g_mime_object_set_header(object, kPendingNameHeader, name.c_str(), "utf-8");
  if (!info.description.empty()) {
    g_mime_part_set_content_description(GMIME_PART(text),
                                        mime::CleanHeaderText(info.description).c_str());
  }
  SetNumberHeader(object, kOrderHeader, info.order);
  return object;
}

// The data of a complete attachment as a part, or a message/external-body
// part (RFC 2046) naming the announced size while the data is still arriving.
GMimeObject* BuildAttachmentPart(const MimeAttachmentWrite& write, const std::string& contentType) {
  if (write.info.pending) return PendingPart(write.info, contentType);
  if (IsRfc822(contentType)) {
    if (GMimeObject* forwarded = ForwardedPart(write)) return forwarded;
  }
  GMimePart* part = NewPart(IsRfc822(contentType) ? "application/octet-stream" : contentType);
  DescribePart(part, write.info);
  bool inMemory = false;
  GPtr<GMimeStream> stream = DataOf(write, inMemory);
  if (inMemory) {
    mime::LabelUtf8Text(part, std::string_view(reinterpret_cast<const char*>(write.data.data()),
                                               write.data.size()));
  }
  GPtr<GMimeDataWrapper> wrapper(
      g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part, wrapper.get());
  g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
  return GMIME_OBJECT(part);
}

// The file name inside a message/external-body part's phantom headers.
std::string PhantomFileName(GMimePart* part, std::string* contentType) {
  const std::string content = mime::Decoded(part);
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(content.data(), content.size()));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  GPtr<GMimeObject> inner(g_mime_parser_construct_part(parser.get(), mime::ParserOptions()));
  if (!inner || !GMIME_IS_PART(inner.get())) return {};
  if (contentType != nullptr) *contentType = mime::MimeTypeOf(inner.get());
  const char* name = g_mime_part_get_filename(GMIME_PART(inner.get()));
  return name != nullptr ? name : "";
}

}  // namespace

struct MimeMessage::Impl {
  GPtr<GMimeStream> source;
  GPtr<GMimeMessage> message;
  // A file the store rewrites keeps every byte it does not change: its
  // header block (up to the empty line), where each header GMime read
  // starts (of the message and of its top part), and the names of the
  // headers set since. The rest of the file is copied as it is unless the
  // body or an attachment changed (`rebuilt`); then GMime writes the
  // content and the top part's headers.
  struct Field {
    std::string name;
    std::size_t offset;
  };
  bool parsed = false;
  bool rebuilt = false;
  std::string headerBlock;
  std::vector<Field> fields;
  std::vector<std::string> edited;
  GMimeTextPart* body = nullptr;  // borrowed from `message`
  GMimeTextPart* html = nullptr;  // borrowed from `message`
  struct Slot {
    GMimeObject* part;          // borrowed from `message`
    GMimeMultipart* container;  // where it sits; null when it is the whole message
  };
  std::vector<Slot> attachments;

  void Walk(GMimeObject* object, GMimeMultipart* container) {
    if (GMIME_IS_MULTIPART(object)) {
      GMimeMultipart* multipart = GMIME_MULTIPART(object);
      const int count = g_mime_multipart_get_count(multipart);
      if (IsType(object, "multipart", "alternative") && body == nullptr && html == nullptr) {
        // One of the alternatives is the body, an HTML one its HTML; the
        // others render it again.
        for (int i = 0; i < count; ++i) {
          GMimeObject* child = g_mime_multipart_get_part(multipart, i);
          if (!GMIME_IS_TEXT_PART(child)) continue;
          if (body == nullptr && IsType(child, "text", "plain")) body = GMIME_TEXT_PART(child);
          if (html == nullptr && IsType(child, "text", "html")) html = GMIME_TEXT_PART(child);
        }
        return;
      }
      // Any other multipart (an alternative after the body: a forwarded
      // mail) gives its parts as attachments.
      for (int i = 0; i < count; ++i) Walk(g_mime_multipart_get_part(multipart, i), multipart);
      return;
    }
    if (body == nullptr && GMIME_IS_TEXT_PART(object) && IsType(object, "text", "plain") &&
        !IsAttachment(object)) {
      body = GMIME_TEXT_PART(object);
      return;
    }
    // An HTML mail without a text body: its first part, HTML, stands for
    // the body.
    if (body == nullptr && html == nullptr && attachments.empty() && GMIME_IS_TEXT_PART(object) &&
        IsType(object, "text", "html") && !IsAttachment(object)) {
      html = GMIME_TEXT_PART(object);
      return;
    }
    attachments.push_back({object, container});
  }

  void Index() {
    body = nullptr;
    html = nullptr;
    attachments.clear();
    GMimeObject* top = g_mime_message_get_mime_part(message.get());
    if (top != nullptr) Walk(top, nullptr);
  }

  // The top-level multipart/mixed, made when the message has none yet.
  // Whether a multipart below `object` (or `object` itself, with `self`),
  // attached messages included, has the boundary `boundary`.
  static bool UsesBoundary(GMimeObject* object, const char* boundary, bool self) {
    if (GMIME_IS_MESSAGE_PART(object)) {
      GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
      GMimeObject* part = inner != nullptr ? g_mime_message_get_mime_part(inner) : nullptr;
      return part != nullptr && UsesBoundary(part, boundary, true);
    }
    if (!GMIME_IS_MULTIPART(object)) return false;
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const char* own = g_mime_multipart_get_boundary(multipart);
    if (self && own != nullptr && std::strcmp(own, boundary) == 0) return true;
    for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i) {
      if (UsesBoundary(g_mime_multipart_get_part(multipart, i), boundary, true)) return true;
    }
    return false;
  }

  GMimeMultipart* Mixed() {
    GMimeObject* top = g_mime_message_get_mime_part(message.get());
    if (top != nullptr && GMIME_IS_MULTIPART(top) && IsType(top, "multipart", "mixed")) {
      // One without a boundary holds its content as its preamble, and one
      // whose boundary a multipart inside it uses too would end there: a
      // part added to it needs a boundary of its own to be found again.
      GMimeMultipart* mixed = GMIME_MULTIPART(top);
      DropEmptyParameters(top);
      const char* boundary = g_mime_multipart_get_boundary(mixed);
      if (boundary == nullptr || UsesBoundary(top, boundary, false)) {
        g_mime_multipart_set_boundary(mixed, nullptr);
      }
      return mixed;
    }
    GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
    if (top != nullptr) g_mime_multipart_add(mixed, top);
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed));
    g_object_unref(mixed);
    return mixed;
  }

  void Edited(const char* name) {
    if (!Named(edited, name)) edited.emplace_back(name);
  }

  static bool Named(const std::vector<std::string>& names, const char* name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& known) {
      return g_ascii_strcasecmp(known.c_str(), name) == 0;
    });
  }

  // The headers of the message and of its top part, as they are now.
  std::vector<GMimeHeader*> Headers() const {
    std::vector<GMimeHeader*> headers;
    GMimeObject* top = g_mime_message_get_mime_part(message.get());
    for (GMimeObject* object : {GMIME_OBJECT(message.get()), top}) {
      if (object == nullptr) continue;
      GMimeHeaderList* list = g_mime_object_get_header_list(object);
      for (int i = 0; i < g_mime_header_list_get_count(list); ++i) {
        headers.push_back(g_mime_header_list_get_header_at(list, i));
      }
    }
    return headers;
  }

  // The header block with the headers named in `names` written again: each
  // where its first copy was, one that was not there before at the end.
  std::string EditedHeaderBlock(const std::vector<std::string>& names, bool crlf) const {
    const std::string& block = headerBlock;
    const std::vector<GMimeHeader*> now = Headers();
    const auto textOf = [&](const std::string& name) {
      std::string text;
      for (GMimeHeader* header : now) {
        if (g_ascii_strcasecmp(g_mime_header_get_name(header), name.c_str()) == 0) {
          text += HeaderText(header, crlf);
        }
      }
      return text;
    };
    // The fields to leave out, by offset; the first of each name gets the
    // name's new text.
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    std::vector<std::string> placed;
    std::vector<std::string> at;
    for (const Field& field : fields) {
      if (!Named(names, field.name.c_str()) || field.offset >= block.size()) continue;
      const bool first = !Named(placed, field.name.c_str());
      if (first) placed.push_back(field.name);
      cuts.emplace_back(field.offset, FieldEnd(block, field.offset));
      at.push_back(first ? textOf(field.name) : std::string());
    }
    std::string out;
    std::size_t position = 0;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      if (cuts[i].first < position) {  // inside a field already left out
        out += at[i];
        continue;
      }
      out.append(block, position, cuts[i].first - position);
      out += at[i];
      position = cuts[i].second;
    }
    out.append(block, position, std::string::npos);
    // New headers go before a last line without a line end (ending it
    // could make an empty line of it), unless that line continues another.
    std::string added;
    for (const std::string& name : names) {
      if (!Named(placed, name.c_str())) added += textOf(name);
    }
    if (added.empty()) return out;
    const std::size_t lastLine = out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1;
    if (lastLine < out.size() && out[lastLine] != ' ' && out[lastLine] != '\t') {
      out.insert(lastLine, added);
    } else {
      if (!out.empty() && out.back() != '\n') out += crlf ? "\r\n" : "\n";
      out += added;
    }
    return out;
  }

  MimeAttachment Describe(GMimeObject* part) const {
    MimeAttachment info;
    info.order = NumberHeader(part, kOrderHeader);
    info.contentType = mime::MimeTypeOf(part);
    if (!GMIME_IS_PART(part)) {
      const char* name = g_mime_object_get_content_disposition_parameter(part, "filename");
      info.fileName = name != nullptr ? name : "";
      const char* description = g_mime_object_get_header(part, "Content-Description");
      info.description = description != nullptr ? mime::CleanHeaderText(description) : "";
      // A forwarded mail without a name is named after its subject.
      if (info.fileName.empty() && GMIME_IS_MESSAGE_PART(part)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        const char* subject = inner != nullptr ? g_mime_message_get_subject(inner) : nullptr;
        std::string base = subject != nullptr ? mime::CleanHeaderText(subject) : "";
        for (char& c : base) {
          if (c == '/' || c == '\\') c = '_';
        }
        info.fileName = (base.empty() ? "message" : base) + ".eml";
      }
      return info;
    }
    const char* description = g_mime_part_get_content_description(GMIME_PART(part));
    info.description = description != nullptr ? description : "";
    if (IsPendingPart(part)) {
      info.pending = true;
      const char* size = g_mime_object_get_header(part, kPendingHeader);
      info.pendingSize = size != nullptr ? std::strtoll(size, nullptr, 10) : 0;
      const char* type = g_mime_object_get_header(part, kPendingTypeHeader);
      info.contentType =
          type != nullptr && mime::IsMimeType(type) ? type : "application/octet-stream";
      const char* name = g_mime_object_get_header(part, kPendingNameHeader);
      info.fileName = name != nullptr ? mime::CleanHeaderText(name) : "";
      info.note = mime::Decoded(GMIME_PART(part));
      return info;
    }
    // As earlier versions wrote a pending attachment.
    if (IsType(part, "message", "external-body")) {
      info.pending = true;
      const char* size = g_mime_object_get_content_type_parameter(part, "size");
      info.pendingSize = size != nullptr ? std::strtoll(size, nullptr, 10) : 0;
      info.fileName = PhantomFileName(GMIME_PART(part), &info.contentType);
      return info;
    }
    const char* name = g_mime_part_get_filename(GMIME_PART(part));
    info.fileName = name != nullptr ? name : "";
    return info;
  }
};

MimeMessage::MimeMessage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MimeMessage::~MimeMessage() = default;

Result MimeMessage::Parse(int fd, std::unique_ptr<MimeMessage>& message) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return ResultFromErrno(errno);
  if (info.st_size > kMaxMessageFileBytes) return MAPI_E_TOO_BIG;
  const int own = ::dup(fd);
  if (own < 0) return ResultFromErrno(errno);
  GMimeParserOptions* options = mime::ParserOptions();
  auto impl = std::make_unique<Impl>();
  impl->source.reset(g_mime_stream_fs_new(own));
  GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(impl->source.get()));
  impl->message.reset(g_mime_parser_construct_message(parser.get(), options));
  if (!impl->message) return MAPI_E_CORRUPT_DATA;
  // Without an empty line the whole file is the header block.
  const gint64 headersEnd = g_mime_parser_get_headers_end(parser.get());
  impl->headerBlock.resize(static_cast<std::size_t>(
      headersEnd < 0 || headersEnd > info.st_size ? info.st_size : headersEnd));
  for (std::size_t done = 0; done < impl->headerBlock.size();) {
    const ssize_t got = ::pread(own, impl->headerBlock.data() + done,
                                impl->headerBlock.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0 ? MAPI_E_CORRUPT_DATA : ResultFromErrno(errno);
    done += static_cast<std::size_t>(got);
  }
  for (GMimeHeader* header : impl->Headers()) {
    const gint64 offset = g_mime_header_get_offset(header);
    const char* name = g_mime_header_get_name(header);
    const std::size_t at = offset >= 0
                               ? FieldAt(impl->headerBlock, name, static_cast<std::size_t>(offset))
                               : std::string::npos;
    if (at != std::string::npos) impl->fields.push_back({name, at});
  }
  std::sort(impl->fields.begin(), impl->fields.end(),
            [](const Impl::Field& a, const Impl::Field& b) { return a.offset < b.offset; });
  EndHeaderLines(g_mime_message_get_mime_part(impl->message.get()));
  impl->parsed = true;
  impl->Index();
  message.reset(new MimeMessage(std::move(impl)));
  return S_OK;
}

std::unique_ptr<MimeMessage> MimeMessage::Create(const std::string& messageId,
                                                 const std::string& storedId) {
  mime::ParserOptions();
  auto impl = std::make_unique<Impl>();
  impl->message.reset(g_mime_message_new(TRUE));
  g_mime_message_set_message_id(impl->message.get(), messageId.c_str());
  if (!storedId.empty()) {
    g_mime_object_set_header(GMIME_OBJECT(impl->message.get()), kStoredIdHeader, storedId.c_str(),
                             nullptr);
  }
  return std::unique_ptr<MimeMessage>(new MimeMessage(std::move(impl)));
}

MimeContent MimeMessage::ReadContent() const {
  GMimeMessage* message = impl_->message.get();
  GMimeObject* object = GMIME_OBJECT(message);
  MimeContent content;
  const char* messageId = g_mime_message_get_message_id(message);
  content.messageId = messageId != nullptr ? messageId : "";
  if (const char* stored = g_mime_object_get_header(object, kStoredIdHeader)) {
    content.storedId = mime::CleanHeaderText(stored);
  }
  for (const auto& [name, member] : kThreadingHeaders) {
    if (const char* value = g_mime_object_get_header(object, name)) {
      content.threading.*member = mime::CleanHeaderText(value);
    }
  }
  if (const char* subject = g_mime_message_get_subject(message)) content.subject = subject;
  const std::vector<Address> from = mime::AddressesOf(g_mime_message_get_from(message));
  if (!from.empty()) content.sender = mime::SenderText(from.front());
  if (GDateTime* date = g_mime_message_get_date(message)) {
    content.date = FileTimeFromUnixMs(g_date_time_to_unix(date) * 1000);
  }
  const std::pair<GMimeAddressType, std::int32_t> kinds[] = {{GMIME_ADDRESS_TYPE_TO, MAPI_TO},
                                                             {GMIME_ADDRESS_TYPE_CC, MAPI_CC},
                                                             {GMIME_ADDRESS_TYPE_BCC, MAPI_BCC}};
  for (const auto& [kind, type] : kinds) {
    for (const Address& address : mime::AddressesOf(g_mime_message_get_addresses(message, kind))) {
      const bool mail = address.address.find('@') != std::string::npos || address.address.empty();
      content.recipients.push_back({type, address.name, address.address, mail ? "SMTP" : "SMS"});
    }
  }
  if (impl_->body != nullptr) {
    content.body = mime::ToUtf8(
        mime::Decoded(GMIME_PART(impl_->body)),
        g_mime_object_get_content_type_parameter(GMIME_OBJECT(impl_->body), "charset"));
    // The marker this store wrote after the body is no part of it.
    const std::optional<std::int32_t> marker = NumberHeader(object, kBodyMarkerHeader);
    if (marker && *marker > 0 && static_cast<std::size_t>(*marker) <= content.body->size()) {
      const std::size_t at = content.body->size() - static_cast<std::size_t>(*marker);
      content.bodyMarker = content.body->substr(at);
      content.body->resize(at);
    }
  }
  if (impl_->html != nullptr) {
    content.html = mime::ToUtf8(
        mime::Decoded(GMIME_PART(impl_->html)),
        g_mime_object_get_content_type_parameter(GMIME_OBJECT(impl_->html), "charset"));
  }
  for (const Impl::Slot& slot : impl_->attachments) {
    content.attachments.push_back(impl_->Describe(slot.part));
  }
  content.serviceMailId = NumberHeader(object, kMailIdHeader);
  content.bodyFullLength = NumberHeader(object, kBodyLengthHeader);
  return content;
}

Result MimeMessage::AttachmentData(std::size_t index, Bytes& data) const {
  if (index >= impl_->attachments.size()) return MAPI_E_NOT_FOUND;
  GMimeObject* part = impl_->attachments[index].part;
  if (GMIME_IS_PART(part)) {
    if (IsType(part, "message", "external-body") || IsPendingPart(part)) return MAPI_E_NOT_FOUND;
    const std::string content = mime::Decoded(GMIME_PART(part));
    data.assign(content.begin(), content.end());
    return S_OK;
  }
  // An attached message (or another container): its whole text.
  GMimeObject* inner = part;
  if (GMIME_IS_MESSAGE_PART(part)) {
    inner = GMIME_OBJECT(g_mime_message_part_get_message(GMIME_MESSAGE_PART(part)));
  }
  const std::optional<std::string> text = inner != nullptr ? mime::Written(inner) : std::nullopt;
  if (!text) return MAPI_E_CORRUPT_DATA;
  data.assign(text->begin(), text->end());
  return S_OK;
}

void MimeMessage::SetSubject(const std::string& subject) {
  impl_->Edited("Subject");
  g_mime_message_set_subject(impl_->message.get(), mime::CleanHeaderText(subject).c_str(), "utf-8");
}

namespace {

void SetAddressHeader(GMimeObject* object, const char* name, const std::vector<Address>& list) {
  while (g_mime_object_remove_header(object, name)) {
  }
  if (list.empty()) return;
  const std::string raw = mime::FormatAddressHeader(list);
  if (raw == "\n") return;
  g_mime_object_append_header(object, name, "", nullptr);
  GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), name);
  g_mime_header_set_raw_value(header, raw.c_str());
}

}  // namespace

void MimeMessage::SetSender(const std::string& sender) {
  const Address address = mime::ParseSenderText(sender);
  impl_->Edited("From");
  SetAddressHeader(GMIME_OBJECT(impl_->message.get()), "From",
                   address.name.empty() && address.address.empty() ? std::vector<Address>{}
                                                                   : std::vector{address});
}

void MimeMessage::SetDate(FileTime utc, int biasMinutes) {
  GTimeZone* zone = g_time_zone_new_offset(-biasMinutes * 60);
  GDateTime* universal = g_date_time_new_from_unix_utc(UnixMsFromFileTime(utc) / 1000);
  GDateTime* local = g_date_time_to_timezone(universal, zone);
  impl_->Edited("Date");
  g_mime_message_set_date(impl_->message.get(), local);
  g_date_time_unref(local);
  g_date_time_unref(universal);
  g_time_zone_unref(zone);
}

void MimeMessage::SetRecipients(const std::vector<Recipient>& recipients) {
  const std::pair<const char*, std::int32_t> kinds[] = {
      {"To", MAPI_TO}, {"Cc", MAPI_CC}, {"Bcc", MAPI_BCC}};
  for (const auto& [name, type] : kinds) {
    std::vector<Address> list;
    for (const Recipient& recipient : recipients) {
      if (recipient.type == type) list.push_back({recipient.displayName, recipient.emailAddress});
    }
    impl_->Edited(name);
    SetAddressHeader(GMIME_OBJECT(impl_->message.get()), name, list);
  }
}

void MimeMessage::SetThreading(const MimeThreading& threading) {
  GMimeObject* object = GMIME_OBJECT(impl_->message.get());
  for (const auto& [name, member] : kThreadingHeaders) {
    const std::optional<std::string>& value = threading.*member;
    if (!value) continue;
    impl_->Edited(name);
    if (std::string_view(name) == "Reply-To") {
      const std::string clean = mime::CleanHeaderText(*value);
      GPtr<InternetAddressList> parsed(
          internet_address_list_parse(mime::ParserOptions(), clean.c_str()));
      SetAddressHeader(object, name,
                       parsed ? mime::AddressesOf(parsed.get()) : std::vector<Address>{});
      continue;
    }
    while (g_mime_object_remove_header(object, name)) {
    }
    const std::string clean = mime::CleanHeaderText(*value);
    if (!clean.empty()) g_mime_object_set_header(object, name, clean.c_str(), "utf-8");
  }
}

void MimeMessage::SetBody(const std::string& body, const std::string& marker) {
  impl_->rebuilt = true;
  if (impl_->body == nullptr) {
    GMimeTextPart* part = g_mime_text_part_new_with_subtype("plain");
    GMimeObject* top = g_mime_message_get_mime_part(impl_->message.get());
    if (top == nullptr) {
      g_mime_message_set_mime_part(impl_->message.get(), GMIME_OBJECT(part));
    } else {
      g_mime_multipart_insert(impl_->Mixed(), 0, GMIME_OBJECT(part));
    }
    g_object_unref(part);
    impl_->Index();
  }
  // The body's part is rewritten whole, in UTF-8, with every byte of it;
  // a marker follows the body and its header says how long it is;
  // quoted-printable content is encoded here and written as it is.
  const std::string text = body + marker;
  // The header is the message's, wherever the body sits (a body that is
  // the whole content would have it there anyway).
  GMimeObject* holder = GMIME_OBJECT(impl_->message.get());
  const bool edited = marker.empty() ? SetNumberHeader(holder, kBodyMarkerHeader, std::nullopt)
                                     : SetNumberHeader(holder, kBodyMarkerHeader,
                                                       static_cast<std::int32_t>(marker.size()));
  if (edited) impl_->Edited(kBodyMarkerHeader);
  const BodyEncoding encoding = ChooseBodyEncoding(text);
  const bool quoted = encoding == BodyEncoding::kQuotedPrintable;
  const std::string content = quoted ? QuotedPrintable(text) : text;
  GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(content.data(), content.size()));
  GPtr<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(
      stream.get(),
      quoted ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE : GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(impl_->body), wrapper.get());
  g_mime_text_part_set_charset(impl_->body, "utf-8");
  g_mime_part_set_content_encoding(GMIME_PART(impl_->body),
                                   quoted ? GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE
                                   : encoding == BodyEncoding::k8bit ? GMIME_CONTENT_ENCODING_8BIT
                                                                     : GMIME_CONTENT_ENCODING_7BIT);
}

void MimeMessage::SetServiceNumbers(std::optional<std::int32_t> serviceMailId,
                                    std::optional<std::int32_t> bodyFullLength) {
  if (SetNumberHeader(GMIME_OBJECT(impl_->message.get()), kMailIdHeader, serviceMailId)) {
    impl_->Edited(kMailIdHeader);
  }
  if (SetNumberHeader(GMIME_OBJECT(impl_->message.get()), kBodyLengthHeader, bodyFullLength)) {
    impl_->Edited(kBodyLengthHeader);
  }
}

std::size_t MimeMessage::AddAttachment(const MimeAttachmentWrite& attachment) {
  impl_->rebuilt = true;
  const std::string& given = attachment.info.contentType;
  GMimeObject* part = BuildAttachmentPart(
      attachment, mime::IsMimeType(given) ? given : mime::TypeOfFileName(attachment.info.fileName));
  g_mime_multipart_add(impl_->Mixed(), part);
  g_object_unref(part);
  impl_->Index();
  return impl_->attachments.size() - 1;
}

Result MimeMessage::ReplaceAttachment(std::size_t index, const MimeAttachmentWrite& attachment) {
  if (index >= impl_->attachments.size()) return MAPI_E_NOT_FOUND;
  const Impl::Slot slot = impl_->attachments[index];
  impl_->rebuilt = true;
  // The part keeps its type (a pending one the type its data will have).
  std::string contentType = mime::MimeTypeOf(slot.part);
  if (IsPendingPart(slot.part)) {
    const char* type = g_mime_object_get_header(slot.part, kPendingTypeHeader);
    if (type != nullptr && mime::IsMimeType(type)) contentType = type;
  } else if (GMIME_IS_PART(slot.part) && IsType(slot.part, "message", "external-body")) {
    PhantomFileName(GMIME_PART(slot.part), &contentType);
  }
  GMimeObject* part = BuildAttachmentPart(attachment, contentType);
  if (slot.container == nullptr) {
    g_mime_message_set_mime_part(impl_->message.get(), part);
  } else {
    const int at = g_mime_multipart_index_of(slot.container, slot.part);
    GMimeObject* replaced = g_mime_multipart_replace(slot.container, at, part);
    if (replaced != nullptr) g_object_unref(replaced);
  }
  g_object_unref(part);
  impl_->Index();
  return S_OK;
}

Result MimeMessage::WriteTo(int fd) const {
  // Written in blocks through a buffer; the stream's flush only writes out
  // the last block (a pipe stream never syncs), so the file is synced once,
  // by the caller.
  GPtr<GMimeStream> file(g_mime_stream_pipe_new(fd));
  g_mime_stream_pipe_set_owner(GMIME_STREAM_PIPE(file.get()), FALSE);
  GPtr<GMimeStream> stream(g_mime_stream_buffer_new(file.get(), GMIME_STREAM_BUFFER_BLOCK_WRITE));
  errno = 0;
  bool written = false;
  if (!impl_->parsed) {
    written = g_mime_object_write_to_stream(GMIME_OBJECT(impl_->message.get()), nullptr,
                                            stream.get()) >= 0;
  } else {
    // The file's own header block with the headers set since written again;
    // then the rest of the file as it is, or the changed content.
    const std::string& block = impl_->headerBlock;
    const std::size_t firstLine = block.find('\n');
    const bool crlf =
        firstLine != std::string::npos && firstLine > 0 && block[firstLine - 1] == '\r';
    std::vector<std::string> names = impl_->edited;
    GMimeObject* top = g_mime_message_get_mime_part(impl_->message.get());
    if (impl_->rebuilt) {
      std::vector<std::string> enclosing;
      if (top != nullptr) MendBoundaries(top, enclosing);
      // The top part's own headers (its type, its encoding) change with it.
      for (const Impl::Field& field : impl_->fields) {
        if (g_ascii_strncasecmp(field.name.c_str(), "Content-", 8) == 0 &&
            !Impl::Named(names, field.name.c_str())) {
          names.push_back(field.name);
        }
      }
      if (top != nullptr) {
        GMimeHeaderList* list = g_mime_object_get_header_list(top);
        for (int i = 0; i < g_mime_header_list_get_count(list); ++i) {
          const char* name = g_mime_header_get_name(g_mime_header_list_get_header_at(list, i));
          if (!Impl::Named(names, name)) names.emplace_back(name);
        }
      }
      if (g_mime_object_get_header(GMIME_OBJECT(impl_->message.get()), "MIME-Version") == nullptr) {
        g_mime_object_set_header(GMIME_OBJECT(impl_->message.get()), "MIME-Version", "1.0",
                                 nullptr);
        names.emplace_back("MIME-Version");
      }
    }
    std::string head = impl_->EditedHeaderBlock(names, crlf);
    if (!impl_->rebuilt && head != block && !ReadsAsMessage(head)) {
      // Lines the kept block holds that are no headers (GMime skips them)
      // can become its first line once the header before them is gone.
      head = WithoutLeadingLinesThatAreNoHeader(std::move(head));
    }
    if (!impl_->rebuilt && head != block && !ReadsAsMessage(head)) {
      written = g_mime_object_write_to_stream(GMIME_OBJECT(impl_->message.get()), nullptr,
                                              stream.get()) >= 0;
    } else if (!impl_->rebuilt) {
      GPtr<GMimeStream> rest(
          g_mime_stream_substream(impl_->source.get(), static_cast<gint64>(block.size()), -1));
      written = g_mime_stream_write(stream.get(), head.data(), head.size()) ==
                    static_cast<ssize_t>(head.size()) &&
                g_mime_stream_reset(rest.get()) == 0 &&
                g_mime_stream_write_to_stream(rest.get(), stream.get()) >= 0;
    } else {
      // A file that is all header may end without a line end; new content
      // begins after an empty line of its own. A last line that is a lone
      // CR becomes that empty line once ended.
      const std::size_t lastLine = head.rfind('\n') == std::string::npos ? 0 : head.rfind('\n') + 1;
      if (head.compare(lastLine, std::string::npos, "\r") == 0) {
        head += '\n';
      } else {
        if (!head.empty() && head.back() != '\n') head += crlf ? "\r\n" : "\n";
        head += crlf ? "\r\n" : "\n";
      }
      // The kept block, then the content as GMime writes it; null when
      // writing fails.
      const auto compose = [&](const std::string& kept) {
        GPtr<GMimeStream> whole(g_mime_stream_mem_new());
        if (g_mime_stream_write(whole.get(), kept.data(), kept.size()) !=
                static_cast<ssize_t>(kept.size()) ||
            (top != nullptr &&
             g_mime_object_write_content_to_stream(top, nullptr, whole.get()) < 0)) {
          whole.reset();
        }
        return whole;
      };
      const auto reads = [](const GPtr<GMimeStream>& whole) {
        return ReadsAsMessage(*g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(whole.get())));
      };
      GPtr<GMimeStream> whole = compose(head);
      // Lines the kept block holds that are no headers can make it one that
      // GMime no longer reads once the top part's headers moved: first
      // without those at its top (no reader sees them), else GMime writes
      // the message whole.
      if (whole && !reads(whole)) {
        const std::string trimmed = WithoutLeadingLinesThatAreNoHeader(head);
        if (trimmed != head) whole = compose(trimmed);
      }
      written = whole != nullptr;
      if (written && reads(whole)) {
        g_mime_stream_reset(whole.get());
        written = g_mime_stream_write_to_stream(whole.get(), stream.get()) >= 0;
      } else if (written) {
        written = g_mime_object_write_to_stream(GMIME_OBJECT(impl_->message.get()), nullptr,
                                                stream.get()) >= 0;
      }
    }
  }
  if (!written || g_mime_stream_flush(stream.get()) != 0) return ResultFromErrno(errno);
  return S_OK;
}

}  // namespace orv
