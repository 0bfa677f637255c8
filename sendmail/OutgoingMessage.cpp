#include "sendmail/OutgoingMessage.h"

#include <gmime/gmime.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

#include "platform/Clock.h"

namespace orv {
namespace {

// A field as the half-open range [start, end) of offsets into the message, folded lines included.
// The offsets hold only while the text before them is unchanged.
struct HeaderField {
  std::string name;  // lower case
  std::size_t start;
  std::size_t end;  // after the field's last line
};

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7F would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The length of the header block (without the empty line that ends it):
// 0 when the message does not begin with a header field.
std::size_t HeaderLength(const std::string& message) {
  const std::size_t firstColon = message.find(':');
  const std::size_t firstBreak = message.find_first_of(" \t\n");
  // A field name runs up to a colon with no blank or line break before it. "Hello there: x" has
  // its space at 5 and its colon at 11, so it counts as body text and gives 0.
  if (firstColon == std::string::npos || firstColon == 0 || firstBreak < firstColon) return 0;
  const std::size_t blank = message.find("\n\n");
  // The block keeps its last line break: in "To: a\n\nHi" the pair is at 5, so the length is 6 and
  // the rest starts with the empty line.
  return blank == std::string::npos ? message.size() : blank + 1;
}

std::vector<HeaderField> Fields(const std::string& message, std::size_t headerLength) {
  std::vector<HeaderField> fields;
  for (std::size_t at = 0; at < headerLength;) {
    std::size_t end = message.find('\n', at);
    end = end == std::string::npos ? headerLength : end + 1;
    if ((message[at] == ' ' || message[at] == '\t') && !fields.empty()) {
      fields.back().end = end;  // a folded continuation line
    } else {
      const std::size_t colon = message.find(':', at);
      // The colon found may belong to a later line, or there may be none; both fail the test, and
      // the empty name then matches nothing that ReadHeader looks for.
      const std::string name = colon < end ? message.substr(at, colon - at) : std::string();
      fields.push_back({Lower(name), at, end});
    }
    at = end;
  }
  return fields;
}

std::string Value(const std::string& message, const HeaderField& field) {
  const std::size_t colon = message.find(':', field.start);
  std::string value = message.substr(colon + 1, field.end - colon - 1);
  // Unfolds the value, so that an address list spread over several lines is parsed as one.
  std::replace(value.begin(), value.end(), '\n', ' ');
  return value;
}

// The addresses of an address header, in lower case.
std::vector<std::string> AddressesIn(const std::string& value) {
  std::vector<std::string> addresses;
  InternetAddressList* list = internet_address_list_parse(nullptr, value.c_str());
  if (list == nullptr) return addresses;
  // Groups can hold groups, so lists wait on a stack. A member list belongs to its group;
  // therefore only the outermost list is released, after the last address has been copied.
  std::vector<InternetAddressList*> pending{list};
  while (!pending.empty()) {
    InternetAddressList* current = pending.back();
    pending.pop_back();
    for (int i = 0; i < internet_address_list_length(current); ++i) {
      InternetAddress* entry = internet_address_list_get_address(current, i);
      if (INTERNET_ADDRESS_IS_GROUP(entry)) {
        pending.push_back(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(entry)));
      } else if (const char* address =
                     internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(entry))) {
        if (*address != '\0') addresses.push_back(Lower(address));
      }
    }
  }
  g_object_unref(list);
  return addresses;
}

// A command-line recipient must be one plain address: nothing in it may
// start another header or another recipient, and it has one "@" and none
// of the other specials (mail readers take "a@b@c" or "a@b]c" as another
// address).
bool IsPlainAddress(const std::string& text) {
  return !text.empty() && text.size() <= 320 && std::count(text.begin(), text.end(), '@') == 1 &&
         std::none_of(text.begin(), text.end(),
                      [](char c) {
                        const auto byte = static_cast<unsigned char>(c);
                        return byte <= ' ' || byte == 0x7F || c == ',' || c == '<' || c == '>' ||
                               c == ';' || c == '"' || c == '(' || c == ')' || c == '[' ||
                               c == ']' || c == ':' || c == '\\';
                      }) &&
         AddressesIn(text).size() == 1;
}

// A text to show in an error line: control characters become "?".
std::string Printable(std::string text) {
  for (char& c : text) {
    // Without the cast, UTF-8 bytes would be negative where char is signed and would be replaced
    // too.
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = '?';
  }
  return text;
}

std::string DomainOf(const std::string& address) {
  const std::size_t at = address.rfind('@');
  return at == std::string::npos ? std::string() : address.substr(at + 1);
}

std::string NowText() {
  const FileTime now = Clock().UtcNow();
  // GLib wants seconds east of UTC, while the bias counts minutes the other way: a bias of -120
  // gives 7200, written as +0200.
  GTimeZone* zone = g_time_zone_new_offset(-Clock().BiasMinutes() * 60);
  GDateTime* universal = g_date_time_new_from_unix_utc(UnixMsFromFileTime(now) / 1000);
  GDateTime* local = g_date_time_to_timezone(universal, zone);
  gchar* text = g_mime_utils_header_format_date(local);
  std::string date = text;
  g_free(text);
  g_date_time_unref(local);
  g_date_time_unref(universal);
  g_time_zone_unref(zone);
  return date;
}

std::string NewMessageId(const std::string& domain) {
  // GMime returns the id without angle brackets, in a string that has to be freed here.
  gchar* id = g_mime_utils_generate_message_id(domain.empty() ? "localhost" : domain.c_str());
  std::string text = std::string("<") + id + ">";
  g_free(id);
  return text;
}

// The From for a message without one, from -F and -f.
std::string FromHeader(const SendmailOptions& options) {
  // Encoding the name as a header phrase keeps non-ASCII letters legal in the field.
  gchar* name = g_mime_utils_header_encode_phrase(nullptr, options.fullName.c_str(), "utf-8");
  std::string from = options.fullName.empty()
                         ? options.envelopeFrom
                         : std::string(name) + " <" + options.envelopeFrom + ">";
  g_free(name);
  return from;
}

// Where a line that is a single "." starts, searching from `from`.
std::size_t DotLine(const std::string& message, std::size_t from) {
  for (std::size_t at = from; at < message.size(); ++at) {
    // The line end must have arrived too: a "." at the very end of the text so far is no match
    // until the next chunk brings its line break.
    if ((at == 0 || message[at - 1] == '\n') &&
        (message.compare(at, 2, ".\n") == 0 || message.compare(at, 3, ".\r\n") == 0)) {
      return at;
    }
  }
  return std::string::npos;
}

}  // namespace

int ReadOutgoingMessage(int fd, bool dotEndsMessage, std::string& message, std::string& error) {
  message.clear();
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    // A signal can interrupt the read before data arrives; that is not a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "the message could not be read from standard input";
      return kExitDataErr;
    }
    if (got == 0) break;
    const std::size_t before = message.size();
    message.append(buffer, static_cast<std::size_t>(got));
    if (dotEndsMessage) {
      // A dot line can straddle two reads, so the search resumes three bytes before the new chunk.
      // If the first 100 bytes end in ".\r", the dot is at 98, and the search from 97 finds it
      // once "\n" arrives.
      const std::size_t dot = DotLine(message, before < 3 ? 0 : before - 3);
      if (dot != std::string::npos) {
        message.resize(dot);
        break;
      }
    }
    // Testing after each chunk means the text grows at most one buffer past the limit.
    if (message.size() > kMaxOutgoingMessageBytes) {
      error = "the message is larger than 64 MiB";
      return kExitDataErr;
    }
  }
  // Also true when the first line is the single dot, which cuts the message to nothing.
  if (message.find_first_not_of(" \t\r\n") == std::string::npos) {
    error = "there is no message on standard input";
    return kExitDataErr;
  }
  return kExitOk;
}

namespace {

// Maildir files end their lines with LF alone: carriage returns before a
// line end (or at the end of the message) are dropped.
std::string WithLfLineEnds(const std::string& message) {
  std::string text;
  text.reserve(message.size() + 1);
  const auto endLine = [&text] {
    while (!text.empty() && text.back() == '\r') text.pop_back();
    text += '\n';
  };
  for (const char c : message) {
    if (c == '\n') {
      endLine();
    } else {
      text += c;
    }
  }
  if (!text.empty() && text.back() != '\n') endLine();
  return text;
}

// What the header says about recipients, sender, date and message id.
struct HeaderFacts {
  std::set<std::string> shown;   // in To or Cc
  std::set<std::string> hidden;  // in Bcc
  // Offsets into the text given to ReadHeader; the last Bcc field when there are several.
  std::optional<HeaderField> bcc;
  std::string fromAddress;
  bool hasDate = false;
  bool hasMessageId = false;
};

HeaderFacts ReadHeader(const std::string& text, std::size_t headerLength) {
  HeaderFacts facts;
  for (const HeaderField& field : Fields(text, headerLength)) {
    const std::vector<std::string> addresses = AddressesIn(Value(text, field));
    if (field.name == "to" || field.name == "cc") {
      facts.shown.insert(addresses.begin(), addresses.end());
    }
    if (field.name == "bcc") {
      facts.hidden.insert(addresses.begin(), addresses.end());
      facts.bcc = field;
    }
    if (field.name == "from" && !addresses.empty()) facts.fromAddress = addresses.front();
    facts.hasDate = facts.hasDate || field.name == "date";
    facts.hasMessageId = facts.hasMessageId || field.name == "message-id";
  }
  return facts;
}

// Adds `added` to the Bcc field of `head`, or a Bcc field when it has none
// or when what is in it would swallow them (an open comment or group).
void AddBcc(std::string& head, const HeaderFacts& facts, const std::vector<std::string>& added) {
  if (added.empty()) return;
  std::string list;
  for (const std::string& address : added) list += (list.empty() ? "" : ",\n ") + address;
  if (facts.bcc) {
    const std::vector<std::string> read = AddressesIn(Value(head, *facts.bcc) + ",\n " + list);
    const bool kept = std::all_of(added.begin(), added.end(), [&](const std::string& address) {
      return std::find(read.begin(), read.end(), Lower(address)) != read.end();
    });
    if (kept) {
      head.insert(facts.bcc->end - 1, ",\n " + list);
      return;
    }
  }
  head += "Bcc: " + list + "\n";
}

}  // namespace

int CheckSendmailAddresses(const SendmailOptions& options, std::string& error) {
  g_mime_init();
  for (const std::string& recipient : options.recipients) {
    if (!IsPlainAddress(recipient)) {
      error = "not a plain mail address: " + Printable(recipient);
      return kExitUsage;
    }
  }
  if (!options.envelopeFrom.empty() && !IsPlainAddress(options.envelopeFrom)) {
    error = "not a plain mail address: " + Printable(options.envelopeFrom);
    return kExitUsage;
  }
  if (!options.recipientsFromHeaders && options.recipients.empty()) {
    error = "no recipients: name them on the command line, or use -t";
    return kExitUsage;
  }
  return kExitOk;
}

int PrepareOutgoingMessage(const SendmailOptions& options, std::string& message,
                           std::string& error) {
  const std::string text = WithLfLineEnds(message);
  const std::size_t headerLength = HeaderLength(text);
  // Readers of the header stop at a NUL byte: what follows it (a recipient
  // added below, say) would be lost on the way.
  if (text.find('\0') < headerLength) {
    error = "the message has a NUL byte in its header";
    return kExitDataErr;
  }
  HeaderFacts facts = ReadHeader(text, headerLength);
  std::vector<std::string> added;
  for (const std::string& recipient : options.recipients) {
    const std::string address = Lower(recipient);
    if (facts.shown.count(address) == 0 && facts.hidden.insert(address).second) {
      added.push_back(recipient);
    }
  }
  if (facts.shown.empty() && facts.hidden.empty()) {
    error = "the message names no recipients in To, Cc or Bcc";
    return kExitDataErr;
  }
  std::string head = text.substr(0, headerLength);
  AddBcc(head, facts, added);
  std::string extra;
  if (facts.fromAddress.empty() && !options.envelopeFrom.empty()) {
    extra += "From: " + FromHeader(options) + "\n";
    facts.fromAddress = options.envelopeFrom;
  }
  if (!facts.hasDate) extra += "Date: " + NowText() + "\n";
  if (!facts.hasMessageId) {
    extra += "Message-ID: " + NewMessageId(DomainOf(facts.fromAddress)) + "\n";
  }
  std::string body = text.substr(headerLength);
  if (headerLength == 0 || body.empty() || body.front() != '\n') body.insert(0, "\n");
  message = extra + head + body;
  return kExitOk;
}

}  // namespace orv
